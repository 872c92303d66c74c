#pragma once

// A run-time graph put together by hand over a simulated REAPER project, for
// evaluating audio passes: sources whose value a test sets, knobs on any kind
// of destination, macros on an effect's parameters, and links between them.
// The simulated REAPER is bound into the plug-in's function table.

#include "foundation/host/GuidText.h"
#include "modulation/realtime/GraphPassEvaluation.h"
#include "modulation/realtime/ModulationEngine.h"
#include "modulation/ParamLinkManager.h"
#include "platform/reaper/SimulatedReaper.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

class GraphPassFixture : public ::testing::Test
{
protected:
    using Props = std::initializer_list<std::pair<juce::Identifier, juce::var>>;

    GraphPassFixture()
    {
        EXPECT_TRUE(
            ReaperApi::bindAll([this](const char* name) { return sim.getReaperApi(name); }));
        EXPECT_EQ(ReaperApi::TrackFX_AddByName(synth, "VST3: SimFilter", false, -1), 0);
        EXPECT_EQ(ReaperApi::TrackFX_AddByName(synth, "VST3: SimGain", false, -1), 1);
        EXPECT_EQ(ReaperApi::CreateTrackSend(synth, bus), 0);
    }

    static juce::ValueTree treeWith(const juce::Identifier& type, Props props)
    {
        juce::ValueTree tree(type);
        for (const auto& [name, value] : props)
            tree.setProperty(name, value, nullptr);
        return tree;
    }

    ModulationNode& append(std::int32_t type, const juce::ValueTree& tree, std::int32_t kind)
    {
        auto* node = graph.nodes.add(new ModulationNode());
        initModulationNode(*node, tree, kind, type);
        node->active = true;
        return *node;
    }

    // An LFO-like node whose value the test sets (no running state).
    int addSource(double value)
    {
        auto& node = append(ModulationNodeType::modulator, treeWith("LFO1", {{IDs::Value, value}}),
                            DestinationKind::fxParameter);
        node.value = value;
        return graph.nodes.size() - 1;
    }

    // A knob on the synth track: parameter `param` of FX `fx`, or with fx -1
    // the destination kind `kind` (track or send volume or pan).
    int addKnob(int fx, int param, double base, std::int32_t kind = DestinationKind::fxParameter,
                Props extra = {})
    {
        auto tree =
            treeWith("Param1",
                     {{IDs::Track, 0}, {IDs::FX, fx}, {IDs::Param, param}, {IDs::BaseValue, base}});
        for (const auto& [name, value] : extra)
            tree.setProperty(name, value, nullptr);
        append(ModulationNodeType::destination, tree, kind);
        return graph.nodes.size() - 1;
    }

    // A macro whose carrier stands in as FX `fx` of the synth track: its
    // value is that FX's parameter 0, its MIDI input parameter 3.
    int addMacro(int fx, double value)
    {
        auto& node = append(ModulationNodeType::macro,
                            treeWith("Macro1", {{IDs::Track, 0}, {IDs::Value, value}}),
                            DestinationKind::fxParameter);
        node.destination.fxIndex = fx;
        node.destination.setFxGuid(trackFxGuidHex(synth, fx));
        return graph.nodes.size() - 1;
    }

    // Links must be added grouped by target; linkRanges() then sets each
    // target's range.
    ModulationLink& link(int source, int target, double depth, Props settings = {})
    {
        auto entry = treeWith("Param1", {{IDs::ModDepth, depth}});
        for (const auto& [name, value] : settings)
            entry.setProperty(name, value, nullptr);
        return *graph.links.add(new ModulationLink(source, target, entry));
    }

    void linkRanges()
    {
        for (auto* node : graph.nodes)
        {
            node->firstLink = -1;
            node->linkCount = 0;
        }
        for (int i = 0; i < graph.links.size(); ++i)
        {
            auto& target = *graph.nodes[graph.links[i]->target];
            if (target.linkCount++ == 0)
                target.firstLink = i;
        }
    }

    // One graph pass, as the audio thread runs it.
    void evaluate()
    {
        const ModulationEngine::AudioPass enginePass(engine);
        const ParamLinkManager::AudioGraphPass pass(graph);
        ASSERT_TRUE(pass.entered());
        evaluateGraph(graph);
    }

    ModulationNode& node(int index) { return *graph.nodes.getUnchecked(index); }

    void handBase(int index, double base)
    {
        node(index).pendingBase = base;
        node(index).pendingBaseSet.raise();
    }

    double param(int fx, int index) const
    {
        return ReaperApi::TrackFX_GetParamNormalized(synth, fx, index);
    }
    void setParam(int fx, int index, double v) const
    {
        ReaperApi::TrackFX_SetParamNormalized(synth, fx, index, v);
    }

    TemporaryFolder resource;
    simreaper::SimulatedReaper sim{resource.path()};
    MediaTrack* synth = sim.addTrack("Synth");
    MediaTrack* bus = sim.addTrack("Bus");
    ModulationEngine engine;
    ParamLinkManager graph;
};
