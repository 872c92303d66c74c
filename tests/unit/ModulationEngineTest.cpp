/*
 * Exercises how the engine registers, finds, removes and frees modulator states. Removal takes a
 * state out of the list at once, but its memory is kept as retired while an audio pass is open and
 * is freed by a later reclaim. The single-threaded tests pin these rules down step by step, and
 * the last one runs them against a live audio thread.
 */
#include "modulation/realtime/ModulationEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
std::vector<juce::String> idsOf(ModulationEngine& engine)
{
    std::vector<juce::String> ids;
    for (int i = 0; i < engine.getNumStates(); ++i)
        ids.emplace_back(engine.getState(i)->id);
    return ids;
}
} // namespace

TEST(ModulationEngine, RegisteringAKnownIdTakesOverItsState)
{
    ModulationEngine engine;
    auto* first = engine.registerState("lfo-a");
    first->phase = 0.3;
    first->active = false;

    // Registering again keeps the phase at 0.3 but switches active back on, so a returning id
    // continues where it was.
    auto* again = engine.registerState("lfo-a");
    EXPECT_EQ(again, first);
    EXPECT_EQ(engine.getNumStates(), 1);
    EXPECT_DOUBLE_EQ(again->phase, 0.3);
    EXPECT_TRUE(again->active);
    EXPECT_EQ(engine.findState("lfo-a"), first);
    EXPECT_EQ(engine.findState("lfo-b"), nullptr);
}

TEST(ModulationEngine, RemovingAnIdKeepsTheOthersInOrder)
{
    ModulationEngine engine;
    for (const char* id : {"lfo-a", "lfo-b", "lfo-c", "lfo-d"})
        engine.registerState(id);

    engine.removeStates("lfo-b");
    EXPECT_EQ(idsOf(engine), (std::vector<juce::String>{"lfo-a", "lfo-c", "lfo-d"}));
    engine.removeStates("lfo-unknown");
    EXPECT_EQ(engine.getNumStates(), 3);
    EXPECT_EQ(engine.findState("lfo-b"), nullptr);
}

TEST(ModulationEngine, OverLongIdsAreCutButStillFoundAndRemoved)
{
    // The id has 4 + 80 = 84 characters and is stored as its first 63. Lookup and removal must cut
    // their argument the same way, or the full id would no longer match. The 62-character prefix
    // finds nothing, so the comparison is exact and not by prefix.
    const juce::String longId = "lfo-" + juce::String::repeatedString("0123456789abcdef", 5);
    ModulationEngine engine;
    auto* state = engine.registerState(longId);
    EXPECT_EQ(std::strlen(state->id), 63u);
    EXPECT_EQ(engine.findState(longId), state);
    EXPECT_EQ(engine.findState(longId.substring(0, 62)), nullptr);

    engine.removeStates(longId);
    EXPECT_EQ(engine.getNumStates(), 0);
}

TEST(ModulationEngine, RemovedStatesOutliveTheAudioPassThatMaySeeThem)
{
    ModulationEngine engine;
    engine.registerState("lfo-a");
    engine.registerState("lfo-b");
    EXPECT_EQ(engine.getNumRetired(), 0); // no pass running: freed at once

    {
        const ModulationEngine::AudioPass pass(engine);
        engine.removeStates("lfo-a");
        EXPECT_EQ(engine.getNumStates(), 1);
        EXPECT_GE(engine.getNumRetired(), 1);
        engine.reclaimRetired();
        EXPECT_GE(engine.getNumRetired(), 1); // the pass may still hold it
        // This call opens and closes a pass of its own. Its end must not count as the end of the
        // outer one, or the reclaim after it would free a state still in use.
        engine.processModulators(64);         // nested inside the open pass
        engine.reclaimRetired();
        EXPECT_GE(engine.getNumRetired(), 1);
    }
    engine.reclaimRetired();
    EXPECT_EQ(engine.getNumRetired(), 0);
}

// The audio thread runs block after block while the message thread adds,
// removes and re-registers states and rebuilds their curves. Nothing may be
// freed under the audio pass (run under AddressSanitizer to see it), and
// each state seen by the pass must be whole.
TEST(ModulationEngine, AudioPassRunsWhileStatesComeAndGo)
{
    ModulationEngine engine;
    engine.sampleRate = 48000.0;
    engine.isPlaying = true;

    // The thread captures these and the engine by reference, so they are declared before it and it
    // is joined before they go out of scope.
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audio(
        [&]
        {
            while (!stop.load(std::memory_order_relaxed))
            {
                engine.processModulators(64);
                blocks.fetch_add(1, std::memory_order_relaxed);
            }
        });

    CurveSamples level;
    level.fill(0.25f);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    int round = 0;
    while (std::chrono::steady_clock::now() < until)
    {
        // 16 and 3 share no factor, so an id meets both branches in turn: lfo-2 is registered in
        // round 18, taken over in round 34 and removed in round 50.
        const juce::String id = "lfo-" + juce::String(round % 16);
        if (round % 3 == 2)
            engine.removeStates(id);
        else
        {
            auto* state = engine.registerState(id);
            state->synced = false;
            // At 2 Hz a 64-sample block moves the phase by 2 * 64 / 48000, about 0.0027, so a
            // state wraps after some 375 blocks.
            state->rateHz = 2.0;
            state->curveTable.publish(level);
        }
        ++round;
    }
    stop = true;
    // After the join no pass is open, so the reclaim can empty the retired list and the states can
    // be read without racing the audio thread.
    audio.join();

    engine.reclaimRetired();
    EXPECT_EQ(engine.getNumRetired(), 0);
    EXPECT_GT(blocks.load(), 0);
    for (int i = 0; i < engine.getNumStates(); ++i)
    {
        const auto* state = engine.getState(i);
        EXPECT_GE(state->phase, 0.0);
        EXPECT_LT(state->phase, 1.0);
        // The curve is 0.25 throughout, so another value would mean a torn or half-built table; 0
        // is left for a state that has not yet been given an output.
        EXPECT_TRUE(state->output == 0.0 || state->output == 0.25);
    }
}
