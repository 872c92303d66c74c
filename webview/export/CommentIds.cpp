#include "webview/export/CommentIds.h"

void giveCommentsIds(juce::ValueTree comments)
{
    static const juce::Identifier idProperty{"id"};
    for (auto comment : comments)
        if (comment[idProperty].toString().isEmpty())
            comment.setProperty(idProperty, "comment-" + juce::Uuid().toString(), nullptr);
}
