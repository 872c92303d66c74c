// Setting a run-time node's destination up from its state-tree node.

#include "foundation/host/GuidText.h"
#include "foundation/host/TrackByGuid.h"
#include "modulation/graph/DestinationLookup.h"
#include "modulation/graph/ModulationDestination.h"
#include "modulation/graph/NodeSlot.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/shared/TreeValues.h"

namespace
{
// Unset indices are -2 because destinationTrack() reads -1 as the master track. Clearing
// everything first also means that a node set up again keeps nothing of its former target.
void reset(ModulationDestination& d, std::int32_t destKind)
{
    d.destKind = destKind;
    for (auto* index :
         {&d.trackIndex, &d.fxIndex, &d.paramIndex, &d.itemIndex, &d.takeIndex, &d.sendIndex})
        *index = -2;
    d.setTrackGuid({});
    d.setFxGuid({});
}

// A knob: the indices from the tree, and the GUIDs of what they lead to now.
void initKnob(ModulationDestination& d, const juce::ValueTree& node)
{
    // A missing Track, FX or Param reads as 0, the first of its kind. A missing Item, Take or
    // Sendidx reads as -2, so the knob counts as not being on an item.
    d.trackIndex = intProperty(node, IDs::Track, 0);
    d.fxIndex = intProperty(node, IDs::FX, 0);
    d.paramIndex = intProperty(node, IDs::Param, 0);
    d.itemIndex = intProperty(node, IDs::Item, -2);
    d.takeIndex = intProperty(node, IDs::Take, -2);
    d.sendIndex = intProperty(node, IDs::Sendidx, -2);

    MediaTrack* track = destinationTrack(d.trackIndex);
    d.setTrackGuid(trackGuidHex(track));
    // The item index decides which chain FX 2 belongs to: with item -2 it is the track's effect 2,
    // with item 0 and take 1 it is effect 2 of the second take of the first item. A negative FX
    // index stores the marker noFxGuid, not an empty text.
    if (d.fxIndex < 0)
        d.setFxGuid(noFxGuid);
    else if (d.itemIndex < 0)
        d.setFxGuid(trackFxGuidHex(track, d.fxIndex));
    else
        d.setFxGuid(takeFxGuidHex(destinationTake(track, d.itemIndex, d.takeIndex), d.fxIndex));
}

// A macro, LFO or envelope: its own "Track", else its slot's track.
void initSource(ModulationDestination& d, const juce::ValueTree& node)
{
    if (node.hasProperty(IDs::Track))
    {
        // The stored index is kept even when it leads to no track; only the GUID then tells that
        // nothing was there.
        d.trackIndex = (int)node.getProperty(IDs::Track);
        const bool reachable = d.trackIndex >= 0 && ReaperApi::GetTrack;
        d.setTrackGuid(
            trackGuidHex(reachable ? ReaperApi::GetTrack(nullptr, d.trackIndex) : nullptr));
    }
    else
    {
        // The GUID has to be set first, since the index is found from it. When the track is not in
        // the project, trackIndex keeps the -2 from reset().
        d.setTrackGuid(slotTrackGuidOf(node.getRoot(), node));
        const int found = trackIndexOf(findTrackByGuid(d.trackGuid()));
        if (found >= 0)
            d.trackIndex = found;
    }
    // A carrier's value slider is its parameter 0.
    d.paramIndex = 0;
}
} // namespace

void initDestination(ModulationDestination& destination, const juce::ValueTree& node,
                     std::int32_t destKind, std::int32_t type)
{
    // Has to come first, as the helpers fill only some fields: initSource() leaves the effect,
    // item, take and send indices untouched. A node of another type stays in this unset state.
    reset(destination, destKind);
    if (type == ModulationNodeType::destination)
        initKnob(destination, node);
    else if (type == ModulationNodeType::macro || type == ModulationNodeType::modulator)
        initSource(destination, node);
}

double initialNodeValue(const juce::ValueTree& node, std::int32_t type)
{
    const auto& name = type == ModulationNodeType::destination ? IDs::BaseValue : IDs::Value;
    return (double)node.getProperty(name, 0.0);
}
