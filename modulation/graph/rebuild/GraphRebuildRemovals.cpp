// What a rebuild takes away: the tracks of removed slots, and the carriers,
// modulators, nodes and bindings of removed macros, LFOs, envelopes and knobs.

#include "modulation/graph/rebuild/GraphRebuild.h"

#include "foundation/host/TrackByGuid.h"
#include "modulation/graph/GraphTreeNames.h"
#include "modulation/graph/KnobTarget.h"
#include "modulation/modulators/ModulatorNode.h"
#include "modulation/carriers/ParamLinkJSFX.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/shared/Identifiers.h"

#include <cmath>

namespace
{
// A destination within this of the knob's last write still holds it.
constexpr double stillWrittenTolerance = 0.0001;

void deleteTrackWithGuid(const juce::String& trackGuid)
{
    if (!ReaperApi::DeleteTrack)
        return;
    if (MediaTrack* track = findTrackByGuid(trackGuid))
        ReaperApi::DeleteTrack(track);
}

// The carrier's effect, when it can still be found by its GUIDs.
void deleteCarrierEffect(const ParamLinkJSFX& carrier)
{
    if (!ReaperApi::TrackFX_Delete)
        return;
    const auto at = carrier.resolve();
    if (at.found)
        ReaperApi::TrackFX_Delete(at.track, at.fxIndex);
}

template <typename T, typename Match>
int lastIndexWhere(const juce::OwnedArray<T>& list, Match match)
{
    for (int i = list.size(); --i >= 0;)
        if (match(*list.getUnchecked(i)))
            return i;
    return -1;
}
} // namespace

// Every carrier on a removed slot's track goes with the track.
void GraphRebuild::deleteSlotTracks()
{
    for (const auto& trackGuid : graph.pendingTrackDeletions)
    {
        for (const auto* carrier : carriers)
            if (carrier->trackGuid == trackGuid)
                graph.pendingCarrierDeletions.insert(carrier->nodeId);
        deleteTrackWithGuid(trackGuid);
    }
    graph.pendingTrackDeletions.clear();
}

// A knob that links modulated leaves its destination at its base, as the
// removal of its last link does: unless undo put it back before this
// rebuild, or the destination no longer holds what the knob wrote last
// (someone else set it since). So does a knob without links whose base an
// undo gave back before this rebuild took it away (its value's step and its
// add undone in a row): the audio pass never had that base to write. Written
// before any slot track goes, while the indices the node works with still
// hold; the audio pass is kept out meanwhile.
void GraphRebuild::releaseRemovedKnob(ModulationNode& node, const juce::ValueTree& knob)
{
    const double written = node.lastWritten;
    if (written == ModulationNode::notYet ||
        std::abs(node.read() - written) > stillWrittenTolerance)
        return;
    const double base = knob.getProperty(IDs::BaseValue, node.pendingBase.get());
    if (node.linkCount == 0 && std::abs(base - written) <= stillWrittenTolerance)
        return;
    node.write(base);
    graph.releasedKnobs = true;
}

void GraphRebuild::releaseRemovedKnobs()
{
    for (const auto& id : graph.removedParamIds)
    {
        const int binding = graph.findBindingIndex(id);
        if (binding < 0 || GraphTreeNames::childWithId(graph.paramsTree, id).isValid())
            continue;
        auto& node = *graph.nodes.getUnchecked(binding);
        releaseRemovedKnob(node, treeOf(binding));
        graph.outsideEdits.knobLeft(id, node.read());
    }
    // A knob an undo brought back and a later undo of the same tick took
    // away again never had a node: its base goes to its target, through a
    // node of its own, as it would had the undos come a tick apart. The
    // target is found by its identity as it stands now: the indices its
    // return resolved lead elsewhere once another undo of the tick moved
    // tracks (a slot track an undone clear canvas makes anew); one that
    // names nothing in the project is written nowhere. A target that no
    // longer holds what the knob left there (and last wrote) was moved in
    // REAPER while the knob was away: REAPER's value stays, as a knob back
    // for a tick would have taken it as its base, and a later return still
    // takes it.
    for (const auto& gone : graph.knobsGoneUnbound)
    {
        const auto id = GraphTreeNames::idOf(gone);
        if (hasNodeFor(id) || GraphTreeNames::childWithId(graph.paramsTree, id).isValid())
            continue;
        auto knob = gone.createCopy();
        if (resolveKnobTarget(knob) == KnobTargetIdentity::namesNothing)
            continue;
        const int destKind =
            (int)knob[IDs::FX] == -1 ? (int)knob[IDs::Param] : (int)DestinationKind::fxParameter;
        ModulationNode node;
        initModulationNode(node, knob, destKind, ModulationNodeType::destination);
        if (graph.outsideEdits.movedSinceLeft(id, node.read()))
            continue;
        node.write(node.pendingBase.get());
        graph.releasedKnobs = true;
        graph.outsideEdits.knobLeft(id, node.read());
    }
    graph.knobsGoneUnbound.clear();
}

void GraphRebuild::deleteRemovedNodes()
{
    for (const auto& id : graph.pendingCarrierDeletions)
        deleteRemovedNode(id);
    graph.pendingCarrierDeletions.clear();
}

void GraphRebuild::deleteRemovedNode(const juce::String& id)
{
    const int modulator =
        lastIndexWhere(modulatorNodes, [&id](const ModulatorNode& m) { return m.id == id; });
    if (modulator >= 0)
        modulatorNodes.remove(modulator); // unregisters its state

    const int carrierIndex =
        lastIndexWhere(carriers, [&id](const ParamLinkJSFX& c) { return c.nodeId == id; });
    auto* carrier = carrierIndex >= 0 ? carriers.getUnchecked(carrierIndex) : nullptr;
    if (carrier != nullptr)
        deleteCarrierEffect(*carrier);

    // The node goes even when its carrier went before (a purge): it would
    // keep a binding to a deleted carrier otherwise.
    int binding = -1;
    for (int i = 0; i < graph.bindings.size() && carrier != nullptr && binding < 0; ++i)
        if (graph.bindings.getUnchecked(i)->carrier == carrier)
            binding = i;
    if (binding < 0)
        binding = graph.findBindingIndex(id);
    if (binding >= 0)
        removeNodeAt(binding);

    if (carrier != nullptr)
    {
        carrier->stale = true; // its effect is gone already
        carriers.remove(carrierIndex);
    }
}

void GraphRebuild::removeKnobs()
{
    for (int i = graph.removedParamIds.size(); --i >= 0;)
    {
        const int binding = graph.findBindingIndex(graph.removedParamIds[i]);
        if (binding >= 0)
            removeNodeAt(binding);
    }
    graph.removedParamIds.clear();
}
