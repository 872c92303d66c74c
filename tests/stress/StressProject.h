#pragma once

// The plug-in bound to a simulated REAPER the way REAPER binds it (through a
// VST3 host context), over a project with the host track, one slot track, a
// "Synth" track with a filter, a send to a "Bus" track and a take with an
// effect. Builders add knobs, macros, LFOs, envelopes and link entries to
// the instance's state tree and list them for the graph's next rebuild, as
// the page's handlers do.

#include "extension/instance/Extension.h"
#include "platform/reaper/SimulatedReaper.h"
#include "platform/vst3host/HostContext.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/TemporaryFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class StressProject
{
public:
    StressProject();
    ~StressProject();

    Extension& extension() { return processor->getExtension(); }
    ParamLinkManager& graph() { return extension().paramLinkManager; }

    // Knobs: an FX parameter of the synth's filter, a take FX parameter, the
    // synth's volume or pan, its send's volume or pan, the master's volume.
    juce::ValueTree addFxKnob(int param);
    juce::ValueTree addTakeKnob(int param);
    juce::ValueTree addTrackKnob(int volPanParam, bool onSend, bool onMaster);

    juce::ValueTree addMacro(double value);
    // An LFO (free or synced) or an envelope with a five-point curve.
    juce::ValueTree addModulator(bool envelope, bool synced);
    static void linkTo(juce::ValueTree source, const juce::ValueTree& target, double depth,
                       bool bipolar = false);

    // Takes a child of "Params" or "Macros" out of the tree and reports it.
    void remove(const juce::ValueTree& node);

    // One rebuild over the current scan; true when it ran.
    bool rebuild();

    TemporaryFolder resource;
    simreaper::SimulatedReaper sim{resource.path()};
    MediaTrack* slotTrack = nullptr;
    MediaTrack* synth = nullptr;
    MediaTrack* bus = nullptr;
    vst3host::ReaperServices services;
    std::unique_ptr<vst3host::HostContext> context;
    std::unique_ptr<AudioPluginAudioProcessor> processor;

private:
    juce::ValueTree addKnob(std::initializer_list<std::pair<juce::Identifier, juce::var>> props);
    juce::ValueTree addSource(const juce::String& type, const juce::String& prefix);

    int knobs = 0;
    int sources = 0;
};
