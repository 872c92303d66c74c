#include "webview/export/CommentIds.h"
#include "plugin/shared/Identifiers.h"

void giveCommentsIds(juce::ValueTree comments)
{
    for (auto comment : comments)
        if (comment[IDs::id].toString().isEmpty())
            comment.setProperty(IDs::id, "comment-" + juce::Uuid().toString(), nullptr);
}
