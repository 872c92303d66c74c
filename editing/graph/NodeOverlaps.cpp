#include "editing/graph/NodeOverlaps.h"

#include "editing/graph/FreePlace.h"
#include "editing/graph/NodePlacement.h"
#include "foundation/shared/Identifiers.h"

#include <algorithm>
#include <map>
#include <vector>

namespace
{
constexpr int maxMoves = 50;
constexpr int defaultCommentWidth = 300;
constexpr int defaultCommentHeight = 200;

bool inCommentBox(const juce::ValueTree& node)
{
    return node[IDs::ParentComment].toString().isNotEmpty();
}

// How the nodes inside comment boxes count: not at all (the rule for nodes
// pushed down after a move), or at their place on the canvas.
enum class BoxMembers
{
    leftOut,
    atTheirPlace
};

bool inSlot(const juce::ValueTree& node, const juce::String& slotId)
{
    return node[IDs::selected_slot].toString() == slotId;
}

// Where a node's own position is counted from: the canvas origin, or the
// top-left corner of the comment box it is in (the origin when that box is
// missing).
juce::Point<int> originOf(const juce::ValueTree& root, const juce::ValueTree& node)
{
    const auto boxId = node[IDs::ParentComment].toString();
    if (boxId.isEmpty())
        return {};
    const auto box = root.getChildWithName(IDs::Comments).getChildWithProperty(IDs::id, boxId);
    if (!box.isValid())
        return {};
    return {canvasProperty(box, IDs::X), canvasProperty(box, IDs::Y)};
}

// Nodes to tell apart from the rest, found by their id first: a paste of
// many nodes leaves out as many, and a list looked through for each node
// would grow with the square of their number.
class NodeSet
{
public:
    explicit NodeSet(const juce::Array<juce::ValueTree>& nodes)
    {
        for (const auto& node : nodes)
            byId[node[IDs::id].toString()].push_back(node);
    }

    bool contains(const juce::ValueTree& node) const
    {
        const auto found = byId.find(node[IDs::id].toString());
        return found != byId.end() &&
               std::find(found->second.begin(), found->second.end(), node) != found->second.end();
    }

private:
    // The entries of one link share its id.
    std::map<juce::String, std::vector<juce::ValueTree>> byId;
};

// The macros, LFOs and envelopes of the slot with their link entries (the
// entries first), then the slot's knobs; never a member of `leftOut`.
std::vector<juce::Rectangle<int>> obstaclesOf(const juce::ValueTree& root,
                                              const juce::Array<juce::ValueTree>& leftOutNodes,
                                              const juce::String& slotId, BoxMembers members)
{
    const NodeSet leftOut(leftOutNodes);
    std::vector<juce::Rectangle<int>> obstacles;
    const auto add = [&](const juce::ValueTree& node)
    {
        if (leftOut.contains(node))
            return;
        if (!inCommentBox(node))
            obstacles.push_back(getNodeFootprint(node));
        else if (members == BoxMembers::atTheirPlace)
            obstacles.push_back(getNodeFootprint(node) + originOf(root, node));
    };
    for (const auto& source : root.getChildWithName(IDs::Macros))
    {
        if (!inSlot(source, slotId))
            continue;
        for (const auto& entry : source)
            if (entry[IDs::id].toString().startsWith("control"))
                add(entry);
        add(source);
    }
    for (const auto& knob : root.getChildWithName(IDs::Params))
        if (inSlot(knob, slotId))
            add(knob);
    return obstacles;
}

// The canvas area a group member takes: a comment box its whole box (300 by
// 200 without a size, as the page draws it), any other node its footprint.
juce::Rectangle<int> areaOf(const juce::ValueTree& member)
{
    if (!member[IDs::id].toString().startsWith("comment"))
        return getNodeFootprint(member);
    const int width = canvasProperty(member, IDs::Width);
    const int height = canvasProperty(member, IDs::Height);
    return {canvasProperty(member, IDs::X), canvasProperty(member, IDs::Y),
            width > 0 ? width : defaultCommentWidth, height > 0 ? height : defaultCommentHeight};
}

bool overlapsAny(const juce::Array<juce::ValueTree>& group,
                 const std::vector<juce::Rectangle<int>>& obstacles)
{
    for (const auto& member : group)
    {
        const auto footprint = areaOf(member);
        for (const auto& obstacle : obstacles)
            if (footprint.intersects(obstacle))
                return true;
    }
    return false;
}

void moveDownOneStep(const juce::Array<juce::ValueTree>& group, juce::UndoManager* undoManager)
{
    for (const auto& member : group)
        setNodePositionSnapped(member, canvasProperty(member, IDs::X),
                               canvasProperty(member, IDs::Y) + nodeFootprintSize, undoManager);
}
} // namespace

juce::Rectangle<int> getNodeFootprint(const juce::ValueTree& node)
{
    const bool modulator = node[IDs::id].toString().startsWith("lfo");
    return {canvasProperty(node, IDs::X), canvasProperty(node, IDs::Y),
            modulator ? modulatorNodeWidth : nodeFootprintSize, nodeFootprintSize};
}

void resolveNodeOverlaps(const juce::ValueTree& root, const juce::Array<juce::ValueTree>& group,
                         const juce::String& slotId, juce::UndoManager* undoManager)
{
    const auto obstacles = obstaclesOf(root, group, slotId, BoxMembers::leftOut);
    for (int moves = 0; moves < maxMoves && overlapsAny(group, obstacles); ++moves)
        moveDownOneStep(group, undoManager);
}

void moveToNearestFreePlace(const juce::ValueTree& root, const juce::Array<juce::ValueTree>& group,
                            const juce::Array<juce::ValueTree>& leftOut, const juce::String& slotId,
                            juce::UndoManager* undoManager)
{
    auto ignored = leftOut;
    ignored.addArray(group);
    std::vector<juce::Rectangle<int>> areas;
    for (const auto& member : group)
        areas.push_back(areaOf(member) + originOf(root, member));
    const auto offset = nearestFreeOffset(
        areas, obstaclesOf(root, ignored, slotId, BoxMembers::atTheirPlace), gridStep());
    if (offset.isOrigin())
        return;
    for (const auto& member : group)
        setNodePositionSnapped(member, canvasProperty(member, IDs::X) + offset.x,
                               canvasProperty(member, IDs::Y) + offset.y, undoManager);
}

juce::Point<int> nearestFreePlaceFor(const juce::ValueTree& root, const juce::String& id, int x,
                                     int y, const juce::String& slotId)
{
    juce::ValueTree probe{"Placement"};
    probe.setProperty(IDs::id, id, nullptr);
    probe.setProperty(IDs::X, x, nullptr);
    probe.setProperty(IDs::Y, y, nullptr);
    moveToNearestFreePlace(root, {probe}, {}, slotId, nullptr);
    return {canvasProperty(probe, IDs::X), canvasProperty(probe, IDs::Y)};
}
