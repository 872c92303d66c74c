/*
 * Builds patch text from chosen graph nodes without changing the graph. The id list is first
 * widened by the contents of chosen comment boxes, then matched against the three node groups. The
 * matches give the patch's origin and are copied into a new tree. Track records are derived from
 * the copied knobs, so those are gathered first, and the finished tree is turned into XML.
 */
#include "editing/library/patches/PatchCapture.h"

#include "foundation/host/ReaperApi.h"
#include "foundation/host/TrackName.h"
#include "foundation/shared/Identifiers.h"

#include <algorithm>
#include <map>
#include <set>

namespace
{
// Starting value for a search for the minimum, far above the coordinates expected, so that a
// origin still near it shows that no node was counted.
constexpr double noOrigin = 1e15;

juce::String idOf(const juce::ValueTree& node)
{
    return node[IDs::id].toString();
}

// The result follows the order of the tree, not the order in which the ids were given. The entries
// still refer to the graph's own nodes, so they must be copied before anything is changed on them.
std::vector<juce::ValueTree> chosenChildren(const juce::ValueTree& tree,
                                            const std::set<juce::String>& ids)
{
    std::vector<juce::ValueTree> chosen;
    for (const auto& child : tree)
        if (ids.count(idOf(child)) != 0)
            chosen.push_back(child);
    return chosen;
}

struct Origin
{
    double x = noOrigin;
    double y = noOrigin;

    void include(const juce::ValueTree& node)
    {
        // A node without a position counts as 0 here; callers that don't want this must check for
        // the property first.
        x = std::min(x, static_cast<double>(node.getProperty(IDs::X, 0)));
        y = std::min(y, static_cast<double>(node.getProperty(IDs::Y, 0)));
    }
};

// The copy of a chosen node: its type recorded, its slot left behind.
juce::ValueTree copyOf(const juce::ValueTree& node, bool alsoFromChildren)
{
    auto copy = node.createCopy();
    // No undo manager is passed, since the copy is detached from the graph and its edits must not
    // appear in the undo history.
    copy.setProperty(IDs::originalTag, node.getType().toString(), nullptr);
    copy.removeProperty(IDs::selected_slot, nullptr);
    if (alsoFromChildren)
        for (auto child : copy)
            child.removeProperty(IDs::selected_slot, nullptr);
    return copy;
}

// The nest level of tracks 0..last: how many folders enclose each.
std::map<int, int> nestLevels(int last, int trackCount)
{
    std::map<int, int> levels;
    int level = 0;
    for (int j = 0; j <= last && j < trackCount; ++j)
    {
        auto* track = ReaperApi::GetTrack(nullptr, j);
        if (track == nullptr)
            continue;
        // The level is stored before the track's own depth is applied, because a folder start or
        // end takes effect from the next track on. Depths 1, 1, -2, 0 give levels 0, 1, 2, 0.
        levels[j] = level;
        const int depth =
            static_cast<int>(ReaperApi::GetMediaTrackInfo_Value(track, "I_FOLDERDEPTH"));
        if (depth == 1 || depth < 0)
            level += depth;
        // Keeps surplus folder ends from making the level negative, which would shift every later
        // track.
        level = std::max(level, 0);
    }
    return levels;
}

// One record per project track that a chosen knob on a track (not a take)
// points at, ascending; invalid when there is none.
juce::ValueTree trackRecords(const juce::ValueTree& patchParams)
{
    if (!ReaperApi::bound(ReaperApi::CountTracks, ReaperApi::GetTrack,
                          ReaperApi::GetSetMediaTrackInfo_String,
                          ReaperApi::GetMediaTrackInfo_Value))
        return {};
    // The set removes duplicates, so several knobs on one track share a record, and its ordering
    // gives the ascending records. A knob without an item property reads as -2 and therefore
    // counts as being on a track.
    std::set<int> indices;
    for (const auto& knob : patchParams)
        if (static_cast<int>(knob.getProperty(IDs::Item, -2)) < 0)
            indices.insert(static_cast<int>(knob[IDs::Track]));
    if (indices.empty())
        return {};

    const int trackCount = ReaperApi::CountTracks(nullptr);
    // Levels add up from the first track, so the walk covers everything up to the highest index
    // wanted. The set is known not to be empty here, which reading its last element requires.
    const auto levels = nestLevels(*indices.rbegin(), trackCount);
    juce::ValueTree tracks{IDs::PatchTracks};
    for (const int index : indices)
    {
        // A knob may hold an index the project does not have; it gets no record, so the returned
        // tree can be valid yet have no children.
        if (index < 0 || index >= trackCount)
            continue;
        auto* track = ReaperApi::GetTrack(nullptr, index);
        if (track == nullptr)
            continue;
        const auto level = levels.find(index);
        juce::ValueTree record{IDs::TrackInfo};
        record.setProperty(IDs::origIndex, index, nullptr);
        record.setProperty(IDs::nestLevel, level != levels.end() ? level->second : 0, nullptr);
        record.setProperty(IDs::trackName, readTrackName(track), nullptr);
        tracks.appendChild(record, nullptr);
    }
    return tracks;
}
} // namespace

void collectCommentMembers(juce::StringArray& ids, const juce::String& commentId,
                           const juce::ValueTree& tree)
{
    // Only direct children are tested for the box; their own children are taken along without a
    // test of their own.
    for (const auto& child : tree)
    {
        if (child[IDs::ParentComment].toString() != commentId)
            continue;
        ids.addIfNotAlreadyThere(idOf(child));
        for (const auto& grandchild : child)
            if (const auto id = idOf(grandchild); id.isNotEmpty())
                ids.addIfNotAlreadyThere(id);
    }
}

juce::String capturePatch(const juce::ValueTree& root, const juce::StringArray& ids)
{
    const auto macros = root.getChildWithName(IDs::Macros);
    const auto params = root.getChildWithName(IDs::Params);
    const auto comments = root.getChildWithName(IDs::Comments);

    // Members are added to a second list because the loop runs over `ids`, which must not change
    // meanwhile.
    auto working = ids;
    for (const auto& id : ids)
        if (id.startsWith("comment-"))
        {
            collectCommentMembers(working, id, macros);
            collectCommentMembers(working, id, params);
        }

    const std::set<juce::String> chosen(working.begin(), working.end());
    const auto chosenMacros = chosenChildren(macros, chosen);
    const auto chosenParams = chosenChildren(params, chosen);
    const auto chosenComments = chosenChildren(comments, chosen);

    // Nodes inside a box count through the box: their position is relative.
    Origin origin;
    for (const auto& node : chosenMacros)
        if (!node.hasProperty(IDs::ParentComment))
            origin.include(node);
    // Knobs without a stored X are passed over, as reading them as 0 could pull the origin to the
    // left of every placed node.
    for (const auto& knob : chosenParams)
        if (knob.getNumProperties() > 0 && !knob.hasProperty(IDs::ParentComment) &&
            knob.hasProperty(IDs::X))
            origin.include(knob);
    for (const auto& comment : chosenComments)
        origin.include(comment);
    // With nothing counted, x is still 1e15 and the origin is written as 0, 0 instead of that huge
    // number.
    const bool counted = origin.x <= 1e14;

    juce::ValueTree patch{IDs::Patch};
    patch.setProperty(IDs::originX, counted ? origin.x : 0.0, nullptr);
    patch.setProperty(IDs::originY, counted ? origin.y : 0.0, nullptr);

    juce::ValueTree patchMacros{IDs::PatchMacros};
    for (const auto& node : chosenMacros)
        patchMacros.appendChild(copyOf(node, true), nullptr);
    patch.appendChild(patchMacros, nullptr);

    juce::ValueTree patchParams{IDs::PatchParams};
    for (const auto& knob : chosenParams)
        patchParams.appendChild(copyOf(knob, false), nullptr);
    patch.appendChild(patchParams, nullptr);

    if (auto tracks = trackRecords(patchParams); tracks.isValid())
        patch.appendChild(tracks, nullptr);

    juce::ValueTree patchComments{IDs::PatchComments};
    for (const auto& comment : chosenComments)
        patchComments.appendChild(copyOf(comment, false), nullptr);
    patch.appendChild(patchComments, nullptr);

    return patch.toXmlString();
}
