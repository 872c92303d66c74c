/*
 * Keeps a short list that pairs a node's id with an undo place: announceAddedNode adds a pair as
 * it tells the page, and take hands the place back once.
 */
#include "extension/tree/AnnouncedNodes.h"

#include "extension/instance/Extension.h"
#include "extension/pagemessages/NodeNotices.h"
#include "foundation/shared/Identifiers.h"

#include <algorithm>

void AnnouncedNodes::add(const juce::String& id, long long place)
{
    // An id added again loses its old entry first, so there is one entry per id at most and take
    // can stop at its first match.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&id](const auto& entry) { return entry.first == id; }),
                  entries.end());
    // The front entry is the oldest; with 64 held, it goes before the new one is appended.
    if (entries.size() >= kept)
        entries.erase(entries.begin());
    entries.emplace_back(id, place);
}

std::optional<long long> AnnouncedNodes::take(const juce::String& id)
{
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&id](const auto& entry) { return entry.first == id; });
    if (found == entries.end())
        return std::nullopt;
    const auto place = found->second;
    entries.erase(found);
    return place;
}

void announceAddedNode(Extension& extension, const juce::ValueTree& node)
{
    // Noted before the message goes out, so the entry is there whenever the page answers.
    extension.announcedNodes.add(node[IDs::id].toString(),
                                 extension.paramLinkManager.outsideEdits.placeOfNextAction());
    sendNodeAdded(extension.pageUpdates, node);
}
