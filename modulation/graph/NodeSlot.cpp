/*
 * Finds a node's slot by comparing ids as text under the root's Slots, then reads the track from
 * that slot.
 */
#include "modulation/graph/NodeSlot.h"

#include "foundation/shared/Identifiers.h"

namespace
{
} // namespace

juce::ValueTree slotOfNode(const juce::ValueTree& root, const juce::ValueTree& node)
{
    const auto wanted = node.getProperty(IDs::selected_slot).toString();
    for (const auto& slot : root.getChildWithName(IDs::Slots))
        if (slot.getProperty(IDs::id).toString() == wanted)
            return slot;
    return {};
}

juce::String slotTrackGuidOf(const juce::ValueTree& root, const juce::ValueTree& node)
{
    // With no slot, the invalid tree gives a void property, hence empty text.
    return slotOfNode(root, node).getProperty(IDs::TrackGUID).toString();
}
