/*
 * Fills in missing comment ids in place; the by-value ValueTree shares the caller's data.
 */
#include "handlers/export/CommentIds.h"
#include "foundation/shared/Identifiers.h"

void giveCommentsIds(juce::ValueTree comments)
{
    for (auto comment : comments)
        if (comment[IDs::id].toString().isEmpty())
            comment.setProperty(IDs::id, "comment-" + juce::Uuid().toString(), nullptr);
}
