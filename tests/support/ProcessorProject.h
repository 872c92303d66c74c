#pragma once

// The plug-in's processor made in this process and bound to a simulated
// REAPER the way REAPER binds it (through a VST3 host context), over a
// project with the host track, one slot track bound to the first slot, a
// "Synth" track with a filter, a send to a "Bus" track and a take with an
// effect (with `onHostTrack`, the plug-in sits on the host track as its FX 0
// and REAPER names that track as its parent, as REAPER hosts it). Builders add knobs, macros, LFOs,
// envelopes and link entries to the instance's state tree and list them for the graph's next
// rebuild, as the page's handlers do.

#include "extension/instance/Extension.h"
#include "modulation/graph/GraphTreeNames.h"
#include "platform/reaper/SimulatedReaper.h"
#include "platform/vst3host/HostContext.h"
#include "foundation/host/GuidText.h"
#include "foundation/host/ReaperApi.h"
#include "shell/processor/PluginProcessor.h"
#include "foundation/shared/Identifiers.h"
#include "support/StateTrees.h"
#include "support/TemporaryFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

class ProcessorProject
{
public:
    // What the host context hands the plug-in for a REAPER function: the
    // simulated REAPER's `function` itself, or a wrapper around it.
    using ApiWrap = std::function<void*(const char* name, void* function)>;

    // The "Synth" track's index.
    static constexpr int synthTrackIndex = 2;

    // The id REAPER gives the plug-in's FX on the host track.
    static constexpr int hostedId = 1;

    explicit ProcessorProject(ApiWrap wrap = {}, bool onHostTrack = false)
    {
        sim.setProjectPath(sim.currentProject(), resource.path() + "/Project.RPP");
        hostTrack = sim.addTrack("Host");
        slotTrack = sim.addTrack("Slot 1");
        synth = sim.addTrack("Synth");
        bus = sim.addTrack("Bus");
        if (onHostTrack)
        {
            sim.addHostedFx(hostTrack, "VST3: Ferrulo (Quorvel)", hostedId);
            services.getParent = [this](vst3host::uint32 what)
            { return sim.hostedFxParent(hostedId, what); };
        }

        services.getApi = [this, wrap = std::move(wrap)](const char* name)
        {
            void* function = sim.getReaperApi(name);
            return wrap ? wrap(name, function) : function;
        };
        context = std::make_unique<vst3host::HostContext>(&services);
        processor = std::make_unique<AudioPluginAudioProcessor>();
        processor->setIHostApplication(context.get());
        EXPECT_TRUE(processor->apiBound);

        EXPECT_EQ(ReaperApi::TrackFX_AddByName(synth, "VST3: SimFilter", false, -1), 0);
        EXPECT_EQ(ReaperApi::CreateTrackSend(synth, bus), 0);
        sim.addTakeFx(sim.addTake(sim.addItem(synth), "take"), "SimGain");
        slot = extension().rootTree.getChildWithName(IDs::Slots).getChild(0);
        slot.setProperty(IDs::TrackGUID, trackGuidHex(slotTrack), nullptr);
        extension().scanProject();
    }

    // The carriers stay in the project as the instance goes.
    ~ProcessorProject() { processor.reset(); }

    ProcessorProject(const ProcessorProject&) = delete;
    ProcessorProject& operator=(const ProcessorProject&) = delete;

    Extension& extension() { return processor->getExtension(); }
    ParamLinkManager& graph() { return extension().paramLinkManager; }

    // Ready for blocks of up to `blockSize` samples, the transport read
    // from `playHead` (null: none).
    void prepare(double sampleRate, int blockSize, juce::AudioPlayHead* playHead)
    {
        processor->setRateAndBufferSizeDetails(sampleRate, blockSize);
        processor->prepareToPlay(sampleRate, blockSize);
        processor->setPlayHead(playHead);
    }

    // A knob "Param<n>" with base value 0.3 toward the destination the
    // properties name (Track, FX, Param, ...).
    juce::ValueTree addKnob(state_trees::Properties destination)
    {
        auto knob = state_trees::knob(
            ++knobs, {{IDs::id, "knob-" + juce::Uuid().toString()}, {IDs::BaseValue, 0.3}});
        for (const auto& [name, value] : destination)
            knob.setProperty(name, value, nullptr);
        extension().paramsTree.appendChild(knob, nullptr);
        graph().addedParamIds.add(GraphTreeNames::idOf(knob));
        graph().needsRebuild = true;
        return knob;
    }

    // Knobs: an FX parameter of the synth's filter, a take FX parameter, the
    // synth's volume or pan, its send's volume or pan, the master's volume.
    juce::ValueTree addFxKnob(int param)
    {
        return addKnob({{IDs::Track, synthTrackIndex}, {IDs::FX, 0}, {IDs::Param, param}});
    }
    juce::ValueTree addTakeKnob(int param)
    {
        return addKnob({{IDs::Track, synthTrackIndex},
                        {IDs::FX, 0},
                        {IDs::Param, param},
                        {IDs::Item, 0},
                        {IDs::Take, 0}});
    }
    juce::ValueTree addTrackKnob(int volPanParam, bool onSend, bool onMaster)
    {
        auto knob = addKnob({{IDs::Track, onMaster ? -1 : synthTrackIndex},
                             {IDs::FX, -1},
                             {IDs::Param, volPanParam}});
        if (onSend)
            knob.setProperty(IDs::Sendidx, 0, nullptr);
        return knob;
    }

    // A source node typed `type` ("Macro1", "LFO2", ...) of the slot, value
    // 0.4, its id `prefix` and a new UUID.
    juce::ValueTree addSource(const juce::String& type, const juce::String& prefix)
    {
        auto source = state_trees::sourceNode(type, prefix + juce::Uuid().toString(), slot[IDs::id],
                                              {{IDs::Value, 0.4}});
        extension().macrosTree.appendChild(source, nullptr);
        graph().addedMacroIds.add(GraphTreeNames::idOf(source));
        graph().needsRebuild = true;
        return source;
    }

    juce::ValueTree addMacro(double value)
    {
        auto macro = addSource("Macro" + juce::String(++sources), "macro-");
        macro.setProperty(IDs::Value, value, nullptr);
        return macro;
    }

    // An LFO (free, or synced at `rate`) or an envelope with a five-point
    // curve.
    juce::ValueTree addModulator(bool envelope, bool synced, const juce::String& rate = "1/16")
    {
        auto props = state_trees::modulatorProps(
            envelope,
            {{IDs::mode, synced ? "Sync" : "Free"}, {IDs::freeRate, 0.8}, {IDs::rate, rate}},
            {{0.0, 0.0}, {0.2, 1.0}, {0.4, 0.6}, {0.6, 0.6}, {1.0, 0.0}});
        // The node reads its Props when the rebuild makes it.
        auto node = addSource("LFO" + juce::String(++sources), "lfo-");
        node.appendChild(props, nullptr);
        return node;
    }

    // The source's link toward `target`; its skew is the default unless given.
    static void linkTo(juce::ValueTree source, const juce::ValueTree& target, double depth,
                       bool bipolar = false, std::optional<double> skew = std::nullopt)
    {
        auto entry = state_trees::link(target, "control-" + juce::Uuid().toString(), depth);
        entry.setProperty(IDs::Bipolar, bipolar, nullptr);
        if (skew)
            entry.setProperty(IDs::Skew, *skew, nullptr);
        source.appendChild(entry, nullptr);
    }

    // Takes a child of "Params" or "Macros" out of the tree and reports it.
    void remove(const juce::ValueTree& node)
    {
        auto parent = node.getParent();
        const auto id = GraphTreeNames::idOf(node);
        parent.removeChild(node, nullptr);
        if (parent == extension().paramsTree)
            graph().removedParamIds.add(id);
        else
            graph().pendingCarrierDeletions.insert(id);
        graph().needsRebuild = true;
    }

    // One rebuild over the current scan; true when it ran.
    bool rebuild()
    {
        auto& ext = extension();
        ext.paramLinkManager.rebuild(ext.modulationEngine, ext.carriers, ext.modulatorNodes,
                                     ext.projectScan);
        return !ext.paramLinkManager.needsRebuild;
    }

    // The graph's node for a knob or source, null when it has none.
    ModulationNode* nodeOf(const juce::ValueTree& tree)
    {
        const int index = graph().findBindingIndex(GraphTreeNames::idOf(tree));
        return index >= 0 ? graph().bindings[index]->node : nullptr;
    }

    TemporaryFolder resource;
    simreaper::SimulatedReaper sim{resource.path()};
    MediaTrack* hostTrack = nullptr;
    MediaTrack* slotTrack = nullptr;
    MediaTrack* synth = nullptr;
    MediaTrack* bus = nullptr;
    juce::ValueTree slot;
    vst3host::ReaperServices services;
    std::unique_ptr<vst3host::HostContext> context;
    std::unique_ptr<AudioPluginAudioProcessor> processor;

private:
    int knobs = 0;
    int sources = 0;
};
