// The plug-in's audio thread allocates nothing, locks no mutex and touches
// no file while it runs blocks in which LFOs, envelopes, macros and links
// write FX and take-FX parameters, track, master and send volume and pan.
// The processor is bound in this process to the simulated REAPER through a
// VST3 host context, as REAPER binds it; the graph is built by the rebuild
// from the state tree.

#include "ThreadRuleCounters.h"

#include "ReaperCallWrap.h"
#include "foundation/shared/Identifiers.h"
#include "support/ProcessorProject.h"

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
    void rebuild()
    {
        auto& extension = project.extension();
        project.graph().setTree(extension.rootTree);
        extension.scanProject();
        ASSERT_TRUE(project.rebuild());
    }

    // Runs `blocks` blocks on a thread of their own while the host's
    // transport plays, stops, loops and changes tempo; the counts of that
    // thread, taken over every block from the first.
    thread_rules::Counts runAudioThread(int blocks, const std::function<void()>& meanwhile)
    {
        auto& processor = *project.processor;
        project.prepare(sampleRate, maxBlock, &playHead);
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
                        processor.processBlock(buffer, midi);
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
        processor.setPlayHead(nullptr);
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

    ScriptedPlayHead playHead;
    // Every REAPER call the plug-in makes is counted as work inside REAPER.
    ProcessorProject project{[](const char* name, void* function) {
        return reaper_call_wrap::wrap<thread_rules::InsideReaper>(name, function);
    }};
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
    auto fxKnob = project.addFxKnob(1);
    auto takeKnob = project.addTakeKnob(0);
    auto volumeKnob = project.addTrackKnob(2, false, false);
    auto panKnob = project.addTrackKnob(3, false, false);
    auto sendVolumeKnob = project.addTrackKnob(4, true, false);
    auto sendPanKnob = project.addTrackKnob(5, true, false);
    auto masterKnob = project.addTrackKnob(2, false, true);

    auto freeLfo = project.addModulator(false, false, "1/4");
    auto syncedLfo = project.addModulator(false, true, "1/4");
    auto envelope = project.addModulator(true, false, "1/4");
    auto learnedMacro = project.addSource("Macro1", "macro-");
    auto plainMacro = project.addSource("Macro2", "macro-");

    ProcessorProject::linkTo(freeLfo, fxKnob, 0.5);
    ProcessorProject::linkTo(syncedLfo, fxKnob, 0.3, true, 0.2);
    ProcessorProject::linkTo(envelope, takeKnob, 0.6);
    ProcessorProject::linkTo(freeLfo, volumeKnob, 0.4);
    ProcessorProject::linkTo(syncedLfo, panKnob, 0.8, true);
    ProcessorProject::linkTo(envelope, sendVolumeKnob, 0.5, false, 0.8);
    ProcessorProject::linkTo(freeLfo, sendPanKnob, 0.6, true);
    ProcessorProject::linkTo(syncedLfo, masterKnob, 0.3);
    ProcessorProject::linkTo(freeLfo, learnedMacro, 0.4);
    ProcessorProject::linkTo(learnedMacro, fxKnob, 0.2);
    ProcessorProject::linkTo(plainMacro, takeKnob, 0.2);
    rebuild();
    ASSERT_EQ(project.graph().nodes.size(), 12);
    ASSERT_EQ(project.graph().links.size(), 11);
    project.nodeOf(learnedMacro)->midiLearned = true;

    const double fxBefore = ReaperApi::TrackFX_GetParamNormalized(project.synth, 0, 1);
    const double volumeBefore = volume(project.synth);
    const double masterBefore = volume(ReaperApi::GetMasterTrack(nullptr));
    double sendVolumeBefore = -1.0, sendPanBefore = -2.0;
    ReaperApi::GetTrackSendUIVolPan(project.synth, 0, &sendVolumeBefore, &sendPanBefore);

    // Meanwhile the timer side hands bases over, and the user turns the
    // learned macro's MIDI controller and one of the parameters.
    auto* fxNode = project.nodeOf(fxKnob);
    auto* macroNode = project.nodeOf(learnedMacro);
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
    EXPECT_NE(ReaperApi::TrackFX_GetParamNormalized(project.synth, 0, 1), fxBefore);
    EXPECT_NE(volume(project.synth), volumeBefore);
    EXPECT_NE(pan(project.synth), 0.0);
    EXPECT_NE(volume(ReaperApi::GetMasterTrack(nullptr)), masterBefore);
    double sendVolume = -1.0, sendPan = -2.0;
    ReaperApi::GetTrackSendUIVolPan(project.synth, 0, &sendVolume, &sendPan);
    EXPECT_NE(sendVolume, sendVolumeBefore);
    EXPECT_NE(sendPan, sendPanBefore);
    for (const auto* knob : {&volumeKnob, &panKnob, &sendVolumeKnob, &sendPanKnob, &masterKnob})
        EXPECT_TRUE(project.nodeOf(*knob)->wroteVolPan.take());
    EXPECT_NE(project.nodeOf(takeKnob)->lastWritten, ModulationNode::notYet);
    EXPECT_TRUE(macroNode->midiValueSet.take());
    EXPECT_NE(project.nodeOf(learnedMacro)->total, 0.4);
}
