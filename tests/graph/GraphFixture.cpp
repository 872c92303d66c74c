#include "GraphFixture.h"

#include "foundation/host/GuidText.h"
#include "modulation/graph/GraphTreeNames.h"
#include "modulation/realtime/GraphPassEvaluation.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"
#include "support/StateTrees.h"

namespace
{
const juce::Identifier trackGuidProperty{"TrackGUID"};
} // namespace

GraphFixture::GraphFixture()
{
    EXPECT_TRUE(ReaperApi::bindAll([this](const char* name) { return sim.getReaperApi(name); }));
    sim.setProjectPath(sim.currentProject(), resource.path() + "/Graph Test.RPP");
    hostTrack = sim.addTrack("Host");
    slotTrack = sim.addTrack("Slot 1");
    synthTrack = sim.addTrack("Synth");
    EXPECT_EQ(ReaperApi::TrackFX_AddByName(synthTrack, "VST3: SimFilter", false, -1), 0);

    root = juce::ValueTree{IDs::Ferrulo};
    for (const auto& type : {IDs::Params, IDs::Macros, IDs::Comments, IDs::Slots})
        root.appendChild(juce::ValueTree{type}, nullptr);
    params = root.getChildWithName(IDs::Params);
    macros = root.getChildWithName(IDs::Macros);
    slot = juce::ValueTree{"Slot1"};
    slot.setProperty(IDs::id, state_trees::newId("slot-"), nullptr);
    slot.setProperty(trackGuidProperty, trackGuidHex(slotTrack), nullptr);
    root.getChildWithName(IDs::Slots).appendChild(slot, nullptr);
    root.setProperty(IDs::selected_slot, slot[IDs::id], nullptr);
    graph.setTree(root);
}

// The carriers' effects stay in the project, as when the instance goes.
GraphFixture::~GraphFixture()
{
    for (auto* carrier : carriers)
        carrier->keepFx = true;
}

juce::ValueTree GraphFixture::addMacro(int number, double value)
{
    auto macro =
        state_trees::sourceNode("Macro" + juce::String(number), state_trees::newId("macro-"),
                                slot[IDs::id], {{IDs::Value, value}});
    macros.appendChild(macro, nullptr);
    graph.addedMacroIds.add(idOf(macro));
    graph.needsRebuild = true;
    return macro;
}

juce::ValueTree GraphFixture::addLfo(int number, bool envelope)
{
    auto lfo = state_trees::sourceNode("LFO" + juce::String(number), state_trees::newId("lfo-"),
                                       slot[IDs::id]);
    lfo.appendChild(
        state_trees::modulatorProps(
            envelope, {{IDs::freeRate, 0.5}, {IDs::mode, "Free"}, {IDs::lfoPosition, 0.25}}),
        nullptr);
    macros.appendChild(lfo, nullptr);
    graph.addedMacroIds.add(idOf(lfo));
    graph.needsRebuild = true;
    return lfo;
}

juce::ValueTree GraphFixture::addKnob(int number, int fx, int param, double base)
{
    auto knob = state_trees::knob(number, {{IDs::id, state_trees::newId("knob-")},
                                           {IDs::Track, 2},
                                           {IDs::FX, fx},
                                           {IDs::Param, param},
                                           {IDs::BaseValue, base}});
    params.appendChild(knob, nullptr);
    graph.addedParamIds.add(idOf(knob));
    graph.needsRebuild = true;
    return knob;
}

juce::ValueTree GraphFixture::addEntry(juce::ValueTree source, const juce::ValueTree& target,
                                       double depth)
{
    auto entry = state_trees::link(target, state_trees::newId("control-"), depth);
    source.appendChild(entry, nullptr);
    graph.needsRebuild = true;
    return entry;
}

void GraphFixture::removeNode(const juce::ValueTree& node)
{
    auto parent = node.getParent();
    const auto id = idOf(node);
    parent.removeChild(node, nullptr);
    if (parent == params)
        graph.removedParamIds.add(id);
    else
        graph.pendingCarrierDeletions.insert(id);
    graph.needsRebuild = true;
}

bool GraphFixture::rebuild()
{
    const auto scan = readProjectScan(sim.currentProject());
    graph.rebuild(engine, carriers, modulatorNodes, scan);
    return !graph.needsRebuild;
}

void GraphFixture::audioPass()
{
    const ModulationEngine::AudioPass enginePass(engine);
    const ParamLinkManager::AudioGraphPass pass(graph);
    ASSERT_TRUE(pass.entered());
    evaluateGraph(graph);
}

ModulationNode* GraphFixture::nodeOf(const juce::ValueTree& tree) const
{
    auto* binding = bindingOf(tree);
    return binding != nullptr ? binding->node : nullptr;
}

ModulationNodeBinding* GraphFixture::bindingOf(const juce::ValueTree& tree) const
{
    const int index = graph.findBindingIndex(idOf(tree));
    return index >= 0 ? graph.bindings[index] : nullptr;
}

int GraphFixture::modulatorCount(const juce::String& id) const
{
    int count = 0;
    for (auto* modulator : modulatorNodes)
        count += modulator->id == id ? 1 : 0;
    return count;
}

int GraphFixture::carrierCount(const juce::String& id) const
{
    int count = 0;
    for (auto* carrier : carriers)
        count += carrier->nodeId == id ? 1 : 0;
    return count;
}

int GraphFixture::fxCount(MediaTrack* track) const
{
    return ReaperApi::TrackFX_GetCount(track);
}

juce::String GraphFixture::idOf(const juce::ValueTree& tree)
{
    return GraphTreeNames::idOf(tree);
}
