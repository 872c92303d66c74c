// The plug-in's audio thread runs 32-sample blocks with the transport playing
// while the message thread rebuilds the modulation graph, restores saved
// states, tears modulators down and edits their curves. Built with
// FERRULO_SANITIZE=thread or address, any report of the sanitizer ends the
// run; in every build the work must have been done and the graph must be
// whole afterwards.

#include "MessageThreadChurn.h"
#include "support/ProcessorProject.h"

#include "graph/GraphChecks.h"
#include "foundation/host/ReaperApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 32;

constexpr long minimumBlocks = 1000;

std::chrono::milliseconds stressDuration()
{
    const char* seconds = std::getenv("FERRULO_STRESS_SECONDS");
    const double value = seconds != nullptr ? std::atof(seconds) : 3.0;
    return std::chrono::milliseconds((long)(1000.0 * (value > 0.0 ? value : 3.0)));
}

// However busy the machine, the run goes on until each kind of work has been
// done a few times, up to this long (well inside the test's time-out).
constexpr std::chrono::milliseconds workLimit{120000};

// A transport that plays at 120 bpm from the start; audio thread only.
class PlayingHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    void advance(int samples)
    {
        position.setIsPlaying(true);
        position.setBpm(120.0);
        position.setPpqPosition(ppq);
        ppq += samples / sampleRate * 2.0;
    }

private:
    PositionInfo position;
    double ppq = 0.0;
};

// Blocks back to back with a short rest between them, so that the message
// thread finds the graph free now and then, as between real blocks.
class AudioThread
{
public:
    explicit AudioThread(ProcessorProject& project) : processor(*project.processor)
    {
        project.prepare(sampleRate, blockSize, &playHead);
        thread = std::thread([this] { run(); });
    }

    ~AudioThread() { stop(); }

    long blocksSoFar() const { return blocks.load(std::memory_order_relaxed); }

    long stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
        processor.setPlayHead(nullptr);
        return blocks.load();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        while (!stopping.load(std::memory_order_relaxed))
        {
            playHead.advance(blockSize);
            buffer.clear();
            processor.processBlock(buffer, midi);
            blocks.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    AudioPluginAudioProcessor& processor;
    PlayingHead playHead;
    std::atomic<bool> stopping{false};
    std::atomic<long> blocks{0};
    std::thread thread;
};

void populate(ProcessorProject& project)
{
    juce::Array<juce::ValueTree> knobs;
    for (int p = 0; p < 4; ++p)
        knobs.add(project.addFxKnob(p));
    knobs.add(project.addTakeKnob(0));
    knobs.add(project.addTrackKnob(2, false, false)); // volume
    knobs.add(project.addTrackKnob(3, false, false)); // pan
    knobs.add(project.addTrackKnob(4, true, false));  // send volume
    knobs.add(project.addTrackKnob(5, true, false));  // send pan
    knobs.add(project.addTrackKnob(2, false, true));  // master volume

    auto macro = project.addMacro(0.3);
    const juce::ValueTree sources[] = {project.addModulator(false, false),
                                       project.addModulator(false, true),
                                       project.addModulator(true, false), macro};
    for (int k = 0; k < knobs.size(); ++k)
        ProcessorProject::linkTo(sources[k % 4], knobs[k], 0.4, k % 3 == 0);
    ProcessorProject::linkTo(sources[0], macro, 0.5);
}
} // namespace

TEST(ModulationStress, BlocksOfThirtyTwoSamplesWhileTheMessageThreadReworksTheInstance)
{
    ProcessorProject project;
    ASSERT_TRUE(project.processor->apiBound);
    populate(project);
    ASSERT_TRUE(project.rebuild());
    const double fxBefore = ReaperApi::TrackFX_GetParamNormalized(project.synth, 0, 0);

    AudioThread audio(project);
    // The blocks move the synth's first parameter while a knob on it is
    // linked; the churn takes that knob or its links away now and then, so
    // the value is watched during the run, not read once at its end.
    bool written = false;
    const auto enough = [&](const ChurnCounts& done)
    {
        written = written || ReaperApi::TrackFX_GetParamNormalized(project.synth, 0, 0) != fxBefore;
        return written && audio.blocksSoFar() > minimumBlocks && done.rebuilds > 10 &&
               done.restores > 0 && done.curveEdits > 10 && done.removals > 0;
    };
    const auto counts = MessageThreadChurn(project).run(stressDuration(), workLimit, enough);
    const long blocks = audio.stop();

    EXPECT_GT(blocks, minimumBlocks);
    EXPECT_GT(counts.rebuilds, 10);
    EXPECT_GT(counts.restores, 0);
    EXPECT_GT(counts.curveEdits, 10);
    EXPECT_GT(counts.removals, 0);
    expectConsistentGraph(project.graph());
    EXPECT_TRUE(written) << "the blocks wrote their destinations";
    std::printf("stress: %ld blocks, %ld rounds, %ld rebuilds, %ld restores, %ld curve edits\n",
                blocks, counts.rounds, counts.rebuilds, counts.restores, counts.curveEdits);
}
