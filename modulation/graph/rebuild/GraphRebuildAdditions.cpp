// What a rebuild adds: modulators, carriers, nodes and bindings of new LFOs,
// envelopes and macros, and nodes and bindings of new knobs.

#include "modulation/graph/rebuild/GraphRebuild.h"

#include "foundation/host/TrackByGuid.h"
#include "modulation/carriers/CarrierAttach.h"
#include "modulation/carriers/CarrierSliders.h"
#include "modulation/graph/GraphTreeNames.h"
#include "modulation/graph/KnobTarget.h"
#include "modulation/realtime/ModulationEngine.h"
#include "modulation/modulators/ModulatorNode.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"

namespace
{
// Points a macro's, LFO's or envelope's node at its carrier's effect.
CarrierLocation placeOnCarrier(ModulationNode& node, const ParamLinkJSFX& carrier)
{
    const auto at = carrier.resolve();
    if (!at.found)
        return at;
    const int trackIndex = trackIndexOf(at.track); // a slot track, never the master
    if (trackIndex >= 0)
        node.destination.trackIndex = trackIndex;
    node.destination.fxIndex = at.fxIndex;
    node.destination.setTrackGuid(carrier.trackGuid);
    node.destination.setFxGuid(carrier.fxGuid);
    return at;
}

// The macro's value into its carrier's MIDI input, so that the carrier
// starts from it rather than from a stale controller value.
void writeMidiInput(const CarrierLocation& at, double value)
{
    if (!at.found || !ReaperApi::TrackFX_SetParamNormalized)
        return;
    const TrimAutomationScope trim(at.track);
    ReaperApi::TrackFX_SetParamNormalized(at.track, at.fxIndex, CarrierParam::midiInput, value);
}

bool isMacroTree(const juce::ValueTree& tree, const juce::String& id)
{
    return !id.contains("control") && !GraphTreeNames::isModulatorTree(tree);
}
} // namespace

ModulatorNode* GraphRebuild::findOrMakeModulatorNode(const juce::String& id)
{
    for (auto* modulator : modulatorNodes)
        if (modulator->id == id)
            return modulator;
    return modulatorNodes.add(new ModulatorNode(id, graph.rootTree, &engine));
}

ParamLinkJSFX* GraphRebuild::attachOrRetryLater(const juce::ValueTree& tree, const juce::String& id,
                                                juce::StringArray& retry)
{
    const auto attached = attachCarrier(tree, graph.rootTree, carriers, projectScan);
    if (attached.carrier == nullptr && attached.slotTrackMissing)
        retry.add(id);
    return attached.carrier;
}

void GraphRebuild::addModulators(juce::StringArray& retry)
{
    for (const auto& id : graph.addedMacroIds)
    {
        const auto tree = GraphTreeNames::childWithId(graph.macrosTree, id);
        if (!tree.isValid() || !GraphTreeNames::isModulatorTree(tree) || hasNodeFor(id) ||
            retry.contains(id))
            continue;

        findOrMakeModulatorNode(id); // kept when the attach fails, for the retry
        auto* const carrier = attachOrRetryLater(tree, id, retry);
        if (carrier == nullptr)
            continue;

        auto node = std::make_unique<ModulationNode>();
        initModulationNode(*node, tree, DestinationKind::fxParameter,
                           ModulationNodeType::modulator);
        placeOnCarrier(*node, *carrier);
        node->modulatorState = engine.findState(id);
        const auto props = tree.getChildWithName(IDs::Props);
        if (props.isValid())
            node->value = (double)props[IDs::lfoPosition];
        appendNode(std::move(node), {tree, carrier, nullptr, 0.0, false, -1.0});
    }
}

void GraphRebuild::addMacros(juce::StringArray& retry)
{
    for (const auto& id : graph.addedMacroIds)
    {
        const auto tree = GraphTreeNames::childWithId(graph.macrosTree, id);
        if (!tree.isValid() || !isMacroTree(tree, id) || hasNodeFor(id) || retry.contains(id))
            continue;

        auto* const carrier = attachOrRetryLater(tree, id, retry);
        if (carrier == nullptr)
            continue;

        auto node = std::make_unique<ModulationNode>();
        initModulationNode(*node, tree, DestinationKind::fxParameter, ModulationNodeType::macro);
        writeMidiInput(placeOnCarrier(*node, *carrier), node->midiValue);
        const double base = node->pendingBase;
        appendNode(std::move(node), {tree, carrier, nullptr, base, false, -1.0});
    }
}

// A modulator node that lost its runtime (every runtime goes when the tick
// reloads the state, while nodes the graph keeps stay) gets a new one.
void GraphRebuild::relinkModulatorStates()
{
    for (int i = 0; i < graph.nodes.size(); ++i)
    {
        auto& node = *graph.nodes.getUnchecked(i);
        if (node.type != ModulationNodeType::modulator)
            continue;
        const auto id = GraphTreeNames::idOf(treeOf(i));
        findOrMakeModulatorNode(id);
        node.modulatorState = engine.findState(id);
    }
}

// A knob an undo or redo brings back whose parameter REAPER moved while it
// was away takes that value as its base, as a knob in the graph follows its
// parameter: REAPER's edit is not the instance's to undo.
void GraphRebuild::takeBaseMovedWhileAway(ModulationNode& node, juce::ValueTree knob)
{
    const auto id = GraphTreeNames::idOf(knob);
    const auto moved = graph.outsideEdits.movedWhileAway(id, node.read());
    if (!moved.has_value())
        return;
    graph.outsideEdits.note(knob, IDs::BaseValue, knob[IDs::BaseValue], *moved);
    knob.setProperty(IDs::BaseValue, *moved, nullptr);
    node.pendingBase = *moved;
    node.externalValue = *moved;
    node.value = *moved;
}

void GraphRebuild::addKnobs()
{
    for (const auto& id : graph.addedParamIds)
    {
        const auto tree = GraphTreeNames::childWithId(graph.paramsTree, id);
        if (!tree.isValid() || hasNodeFor(id))
            continue;

        const int destKind =
            (int)tree[IDs::FX] == -1 ? (int)tree[IDs::Param] : (int)DestinationKind::fxParameter;
        const auto identity = resolveKnobTarget(tree);
        const bool broughtBack = graph.knobsBroughtBack.contains(id);
        // A knob from another project is taken by its indices only where
        // they lead to what it was made on: whatever else stands there now is
        // none of its business, and gets no node, so nothing is written to it.
        if (identity == KnobTargetIdentity::namesNothing && !broughtBack &&
            !indicesLeadToStoredName(tree))
        {
            graph.knobsLeftOut.add(tree);
            continue;
        }
        auto node = std::make_unique<ModulationNode>();
        initModulationNode(*node, tree, destKind, ModulationNodeType::destination);
        auto& destination = node->destination;
        if (identity == KnobTargetIdentity::namesNothing && broughtBack)
        {
            destination.setTrackGuid(tree[IDs::TrackGUID].toString());
            if (tree.hasProperty(IDs::FXGUID))
                destination.setFxGuid(tree[IDs::FXGUID].toString());
            graph.reResolve = true;
        }
        else
            keepKnobTargetIdentity(tree, destination.trackGuid(), destination.fxGuid());
        takeBaseMovedWhileAway(*node, tree);
        const double base = node->pendingBase;
        appendNode(std::move(node), {tree, nullptr, nullptr, base, false, -1.0});
    }
    graph.addedParamIds.clear();
    graph.knobsBroughtBack.clear();
}
