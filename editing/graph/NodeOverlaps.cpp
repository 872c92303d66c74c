#include "editing/graph/NodeOverlaps.h"

#include "editing/graph/NodePlacement.h"
#include "foundation/shared/Identifiers.h"

namespace
{
constexpr int maxMoves = 50;
constexpr int defaultCommentWidth = 300;
constexpr int defaultCommentHeight = 200;

bool inCommentBox(const juce::ValueTree& node)
{
    return node[IDs::ParentComment].toString().isNotEmpty();
}

bool blocks(const juce::ValueTree& node, const juce::Array<juce::ValueTree>& group)
{
    return !group.contains(node) && !inCommentBox(node);
}

bool inSlot(const juce::ValueTree& node, const juce::String& slotId)
{
    return node[IDs::selected_slot].toString() == slotId;
}

// The macros, LFOs and envelopes of the slot with their link entries (the
// entries first), then the slot's knobs.
std::vector<juce::Rectangle<int>> obstaclesOf(const juce::ValueTree& root,
                                              const juce::Array<juce::ValueTree>& group,
                                              const juce::String& slotId)
{
    std::vector<juce::Rectangle<int>> obstacles;
    for (const auto& source : root.getChildWithName(IDs::Macros))
    {
        if (!inSlot(source, slotId))
            continue;
        for (const auto& entry : source)
            if (entry[IDs::id].toString().startsWith("control") && blocks(entry, group))
                obstacles.push_back(getNodeFootprint(entry));
        if (blocks(source, group))
            obstacles.push_back(getNodeFootprint(source));
    }
    for (const auto& knob : root.getChildWithName(IDs::Params))
        if (inSlot(knob, slotId) && blocks(knob, group))
            obstacles.push_back(getNodeFootprint(knob));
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
    const auto obstacles = obstaclesOf(root, group, slotId);
    for (int moves = 0; moves < maxMoves && overlapsAny(group, obstacles); ++moves)
        moveDownOneStep(group, undoManager);
}

juce::Point<int> clearPlaceFor(const juce::ValueTree& root, const juce::String& id, int x, int y,
                               const juce::String& slotId)
{
    juce::ValueTree probe{"Placement"};
    probe.setProperty(IDs::id, id, nullptr);
    probe.setProperty(IDs::X, x, nullptr);
    probe.setProperty(IDs::Y, y, nullptr);
    resolveNodeOverlaps(root, {probe}, slotId, nullptr);
    return {canvasProperty(probe, IDs::X), canvasProperty(probe, IDs::Y)};
}
