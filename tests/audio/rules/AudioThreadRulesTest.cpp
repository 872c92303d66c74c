// The plug-in's audio thread allocates nothing, locks no mutex and touches
// no file while it runs blocks in which LFOs, envelopes, macros and links
// write FX and take-FX parameters, track, master and send volume and pan.
// The processor is bound in this process to the simulated REAPER through a
// VST3 host context, as REAPER binds it; the graph is built by the rebuild
// from the state tree.

#include "ThreadRuleCounters.h"

#include "ReaperCallWrap.h"
#include "extension/instance/Extension.h"
#include "plugin/host/GuidText.h"
#include "modulation/graph/GraphTreeNames.h"
#include "platform/reaper/SimulatedReaper.h"
#include "platform/vst3host/HostContext.h"
#include "plugin/shared/Identifiers.h"
#include "plugin/processor/PluginProcessor.h"
#include "support/StateTrees.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 512;

// The transport the host reports for the next block.
class ScriptedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!hasPosition)
            return {};
        return position;
    }

    bool hasPosition = true;
    PositionInfo position;
};

class AudioThreadRules : public ::testing::Test
{
protected:
    AudioThreadRules()
    {
        sim.setProjectPath(sim.currentProject(), resource.path() + "/Rules.RPP");
        sim.addTrack("Host");
        slotTrack = sim.addTrack("Slot 1");
        synth = sim.addTrack("Synth");
        bus = sim.addTrack("Bus");

        services.getApi = [this](const char* name) {
            return reaper_call_wrap::wrap<thread_rules::InsideReaper>(name, sim.getReaperApi(name));
        };
        context = std::make_unique<vst3host::HostContext>(&services);
        processor = std::make_unique<AudioPluginAudioProcessor>();
        processor->setIHostApplication(context.get());
        EXPECT_TRUE(processor->apiBound);

        EXPECT_EQ(ReaperApi::TrackFX_AddByName(synth, "VST3: SimFilter", false, -1), 0);
        EXPECT_EQ(ReaperApi::CreateTrackSend(synth, bus), 0);
        sim.addTakeFx(sim.addTake(sim.addItem(synth), "take"), "SimGain");

        auto& ext = processor->getExtension();
        slot = ext.rootTree.getChildWithName(IDs::Slots).getChild(0);
        slot.setProperty("TrackGUID", trackGuidHex(slotTrack), nullptr);
    }

    ~AudioThreadRules() override { processor.reset(); }

    Extension& extension() { return processor->getExtension(); }
    ParamLinkManager& graph() { return extension().paramLinkManager; }

    juce::ValueTree addKnob(std::initializer_list<std::pair<juce::Identifier, juce::var>> props)
    {
        auto knob = state_trees::knob(
            ++knobs, {{IDs::id, "knob-" + juce::Uuid().toString()}, {IDs::BaseValue, 0.3}});
        for (const auto& [name, value] : props)
            knob.setProperty(name, value, nullptr);
        extension().paramsTree.appendChild(knob, nullptr);
        graph().addedParamIds.add(GraphTreeNames::idOf(knob));
        return knob;
    }

    juce::ValueTree addSource(const juce::String& type, const juce::String& prefix)
    {
        auto source = state_trees::sourceNode(type, prefix + juce::Uuid().toString(), slot[IDs::id],
                                              {{IDs::Value, 0.4}});
        extension().macrosTree.appendChild(source, nullptr);
        graph().addedMacroIds.add(GraphTreeNames::idOf(source));
        return source;
    }

    juce::ValueTree addModulator(bool envelope, bool synced)
    {
        auto node = addSource("LFO" + juce::String(++modulators), "lfo-");
        node.appendChild(
            state_trees::modulatorProps(
                envelope,
                {{IDs::mode, synced ? "Sync" : "Free"}, {IDs::freeRate, 0.8}, {IDs::rate, "1/4"}},
                {{0.0, 0.0}, {0.2, 1.0}, {0.4, 0.6}, {0.6, 0.6}, {1.0, 0.0}}),
            nullptr);
        return node;
    }

    static void linkTo(juce::ValueTree source, const juce::ValueTree& target, double depth,
                       bool bipolar = false, double skew = 0.5)
    {
        auto entry = state_trees::link(target, "control-" + juce::Uuid().toString(), depth);
        entry.setProperty(IDs::Bipolar, bipolar, nullptr);
        entry.setProperty(IDs::Skew, skew, nullptr);
        source.appendChild(entry, nullptr);
    }

    void rebuild()
    {
        graph().setTree(extension().rootTree);
        extension().scanProject();
        graph().rebuild(extension().modulationEngine, extension().carriers,
                        extension().modulatorNodes, extension().projectScan);
        ASSERT_FALSE(graph().needsRebuild);
    }

    ModulationNode* nodeOf(const juce::ValueTree& tree)
    {
        const int index = graph().findBindingIndex(GraphTreeNames::idOf(tree));
        return index >= 0 ? graph().bindings[index]->node : nullptr;
    }

    // Runs `blocks` blocks on a thread of their own while the host's
    // transport plays, stops, loops and changes tempo; the counts of that
    // thread, taken over every block from the first.
    thread_rules::Counts runAudioThread(int blocks, const std::function<void()>& meanwhile)
    {
        processor->setRateAndBufferSizeDetails(sampleRate, maxBlock);
        processor->prepareToPlay(sampleRate, maxBlock);
        processor->setPlayHead(&playHead);
        juce::AudioBuffer<float> buffer(2, maxBlock);
        juce::MidiBuffer midi;
        std::atomic<bool> done{false};
        thread_rules::Counts counts;

        std::thread audio(
            [&]
            {
                flushedBefore = thread_rules::denormalsAreFlushed();
                {
                    const thread_rules::Watch watch;
                    double ppq = 0.0;
                    for (int b = 0; b < blocks; ++b)
                    {
                        const int samples = (b % 5 == 0) ? 64 : maxBlock;
                        ppq = stepTransport(b, samples, ppq);
                        buffer.setSize(2, samples, false, false, true);
                        processor->processBlock(buffer, midi);
                    }
                }
                counts = thread_rules::countsOfThisThread();
                flushedAfter = thread_rules::denormalsAreFlushed();
                done = true;
            });
        while (!done)
        {
            meanwhile();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        audio.join();
        processor->setPlayHead(nullptr);
        return counts;
    }

    // Playing at 120 bpm, stopped, playing at 90 bpm in a loop of two bars
    // from quarter note 8, a block without position, then 150 bpm.
    double stepTransport(int block, int samples, double ppq)
    {
        auto& p = playHead.position;
        playHead.hasPosition = block != 260;
        const bool playing = block < 100 || block >= 150;
        const double bpm = block < 150 ? 120.0 : (block < 250 ? 90.0 : 150.0);
        p.setIsPlaying(playing);
        p.setBpm(bpm);
        p.setIsLooping(block >= 150 && block < 250);
        if (playing)
            ppq += samples / sampleRate * bpm / 60.0;
        if (p.getIsLooping() && ppq >= 16.0)
            ppq = 8.0;
        p.setPpqPosition(ppq);
        return ppq;
    }

    TemporaryFolder resource;
    simreaper::SimulatedReaper sim{resource.path()};
    MediaTrack* slotTrack = nullptr;
    MediaTrack* synth = nullptr;
    MediaTrack* bus = nullptr;
    vst3host::ReaperServices services;
    std::unique_ptr<vst3host::HostContext> context;
    std::unique_ptr<AudioPluginAudioProcessor> processor;
    juce::ValueTree slot;
    ScriptedPlayHead playHead;
    int knobs = 0;
    int modulators = 0;
    bool flushedBefore = true;
    bool flushedAfter = true;
};

double volume(MediaTrack* track)
{
    double v = -1.0;
    ReaperApi::GetTrackUIVolPan(track, &v, nullptr);
    return v;
}

double pan(MediaTrack* track)
{
    double p = -2.0;
    ReaperApi::GetTrackUIVolPan(track, nullptr, &p);
    return p;
}
} // namespace

TEST(ThreadRuleCounters, SeeAllocationsLocksAndFilesOnAWatchedThreadOnly)
{
    std::mutex mutex;
    auto provoke = [&mutex]
    {
        auto text = std::make_unique<juce::String>(juce::String::repeatedString("x", 64));
        const std::lock_guard<std::mutex> lock(mutex);
        if (FILE* file = std::fopen("/dev/null", "r"))
            std::fclose(file);
    };

    const auto before = thread_rules::countsOfThisThread();
    provoke();
    {
        const thread_rules::Watch watch;
        const thread_rules::InsideReaper inside;
        provoke();
    }
    EXPECT_EQ(thread_rules::countsOfThisThread().total(), before.total());

    {
        const thread_rules::Watch watch;
        provoke();
    }
    const auto after = thread_rules::countsOfThisThread();
    EXPECT_GT(after.allocations, before.allocations);
    EXPECT_GT(after.locks, before.locks);
    EXPECT_GT(after.fileCalls, before.fileCalls);
}

TEST_F(AudioThreadRules, BlocksThatModulateEveryKindOfDestinationAllocateLockAndOpenNothing)
{
    auto fxKnob = addKnob({{IDs::Track, 2}, {IDs::FX, 0}, {IDs::Param, 1}});
    auto takeKnob =
        addKnob({{IDs::Track, 2}, {IDs::FX, 0}, {IDs::Param, 0}, {IDs::Item, 0}, {IDs::Take, 0}});
    auto volumeKnob = addKnob({{IDs::Track, 2}, {IDs::FX, -1}, {IDs::Param, 2}});
    auto panKnob = addKnob({{IDs::Track, 2}, {IDs::FX, -1}, {IDs::Param, 3}});
    auto sendVolumeKnob =
        addKnob({{IDs::Track, 2}, {IDs::FX, -1}, {IDs::Param, 4}, {IDs::Sendidx, 0}});
    auto sendPanKnob =
        addKnob({{IDs::Track, 2}, {IDs::FX, -1}, {IDs::Param, 5}, {IDs::Sendidx, 0}});
    auto masterKnob = addKnob({{IDs::Track, -1}, {IDs::FX, -1}, {IDs::Param, 2}});

    auto freeLfo = addModulator(false, false);
    auto syncedLfo = addModulator(false, true);
    auto envelope = addModulator(true, false);
    auto learnedMacro = addSource("Macro1", "macro-");
    auto plainMacro = addSource("Macro2", "macro-");

    linkTo(freeLfo, fxKnob, 0.5);
    linkTo(syncedLfo, fxKnob, 0.3, true, 0.2);
    linkTo(envelope, takeKnob, 0.6);
    linkTo(freeLfo, volumeKnob, 0.4);
    linkTo(syncedLfo, panKnob, 0.8, true);
    linkTo(envelope, sendVolumeKnob, 0.5, false, 0.8);
    linkTo(freeLfo, sendPanKnob, 0.6, true);
    linkTo(syncedLfo, masterKnob, 0.3);
    linkTo(freeLfo, learnedMacro, 0.4);
    linkTo(learnedMacro, fxKnob, 0.2);
    linkTo(plainMacro, takeKnob, 0.2);
    rebuild();
    ASSERT_EQ(graph().nodes.size(), 12);
    ASSERT_EQ(graph().links.size(), 11);
    nodeOf(learnedMacro)->midiLearned = true;

    const double fxBefore = ReaperApi::TrackFX_GetParamNormalized(synth, 0, 1);
    const double volumeBefore = volume(synth);
    const double masterBefore = volume(ReaperApi::GetMasterTrack(nullptr));
    double sendVolumeBefore = -1.0, sendPanBefore = -2.0;
    ReaperApi::GetTrackSendUIVolPan(synth, 0, &sendVolumeBefore, &sendPanBefore);

    // Meanwhile the timer side hands bases over, and the user turns the
    // learned macro's MIDI controller and one of the parameters.
    auto* fxNode = nodeOf(fxKnob);
    auto* macroNode = nodeOf(learnedMacro);
    const int carrierFx = macroNode->destination.fxIndex;
    MediaTrack* carrierTrack = ReaperApi::GetTrack(nullptr, macroNode->destination.trackIndex);
    int turn = 0;
    const auto counts = runAudioThread(400,
                                       [&]
                                       {
                                           ++turn;
                                           fxNode->pendingBase = 0.2 + 0.001 * (turn % 100);
                                           fxNode->pendingBaseSet.raise();
                                           ReaperApi::TrackFX_SetParamNormalized(
                                               carrierTrack, carrierFx, 3, (turn % 50) / 50.0);
                                       });

    EXPECT_EQ(counts.allocations, 0) << "allocations on the audio thread";
    EXPECT_EQ(counts.locks, 0) << "mutex locks on the audio thread";
    EXPECT_EQ(counts.fileCalls, 0) << "file calls on the audio thread";
    EXPECT_GT(counts.reaperCalls, 0);
    EXPECT_EQ(counts.reaperCallsWithDenormals, 0) << "denormals flushed during every block";
    EXPECT_FALSE(flushedBefore);
    EXPECT_FALSE(flushedAfter) << "the thread's floating-point mode is restored";

    // The blocks did the work the counts are about.
    EXPECT_NE(ReaperApi::TrackFX_GetParamNormalized(synth, 0, 1), fxBefore);
    EXPECT_NE(volume(synth), volumeBefore);
    EXPECT_NE(pan(synth), 0.0);
    EXPECT_NE(volume(ReaperApi::GetMasterTrack(nullptr)), masterBefore);
    double sendVolume = -1.0, sendPan = -2.0;
    ReaperApi::GetTrackSendUIVolPan(synth, 0, &sendVolume, &sendPan);
    EXPECT_NE(sendVolume, sendVolumeBefore);
    EXPECT_NE(sendPan, sendPanBefore);
    for (const auto* knob : {&volumeKnob, &panKnob, &sendVolumeKnob, &sendPanKnob, &masterKnob})
        EXPECT_TRUE(nodeOf(*knob)->wroteVolPan.take());
    EXPECT_NE(nodeOf(takeKnob)->lastWritten, ModulationNode::notYet);
    EXPECT_TRUE(macroNode->midiValueSet.take());
    EXPECT_NE(nodeOf(learnedMacro)->total, 0.4);
}
