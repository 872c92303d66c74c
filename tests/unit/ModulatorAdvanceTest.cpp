#include "modulation/realtime/ModulationEngine.h"

#include <gtest/gtest.h>

namespace
{
// One modulator in an engine at 48 kHz with 480-sample blocks (100 blocks a
// second). Its curve is the plain ramp, so its output is its phase.
struct OneModulator : ::testing::Test
{
    static constexpr int blockSize = 480;

    OneModulator()
    {
        engine.sampleRate = 48000.0;
        state = engine.registerState("lfo-under-test");
        CurveSamples ramp;
        for (int j = 0; j < curveTableSize; ++j)
            ramp[(size_t)j] = (float)j / 1023.0f;
        state->curveTable.publish(ramp);
    }

    void freeRunning(double hz)
    {
        state->synced = false;
        state->rateHz = hz;
    }

    void blocks(int count, bool playing)
    {
        engine.isPlaying = playing;
        for (int i = 0; i < count; ++i)
            engine.processModulators(blockSize);
    }

    void blockAt(double ppq, bool playing = true)
    {
        engine.ppqPosition = ppq;
        blocks(1, playing);
    }

    ModulationEngine engine;
    ModulatorState* state = nullptr;
};
} // namespace

TEST_F(OneModulator, FreeLfoMovesOnlyWhileTheTransportPlays)
{
    freeRunning(1.0);
    blocks(10, true);
    EXPECT_NEAR(state->phase, 0.1, 1e-9);
    EXPECT_NEAR(state->output, 0.1, 1e-4);

    blocks(10, false);
    EXPECT_NEAR(state->phase, 0.1, 1e-9);

    blocks(95, true); // wraps past 1
    EXPECT_NEAR(state->phase, 0.05, 1e-9);
}

TEST_F(OneModulator, LfoWithoutPlayTriggerNeverMoves)
{
    freeRunning(5.0);
    state->triggerPlay = false;
    blocks(20, true);
    EXPECT_DOUBLE_EQ(state->phase, 0.0);
}

TEST_F(OneModulator, SyncedPhaseIsTheFractionOfPpqOverFourQuartersPerBar)
{
    struct Case
    {
        const char* division;
        double barsPerCycle;
        double ppq;
        double phase;
    };
    const Case cases[] = {
        {"Bar", 1.0, 6.0, 0.5},
        {"Bar", 1.0, 4.0, 0.0},
        {"1/4", 0.25, 6.5, 0.5},
        {"4Bar", 4.0, 3.0, 0.1875},
        {"1/8T", 1.0 / 12.0, 1.0 / 6.0, 0.5},
        {"Bar", 1.0, -1.0, 0.75},
    };
    for (const auto& c : cases)
    {
        state->barsPerCycle = c.barsPerCycle;
        blockAt(c.ppq);
        EXPECT_NEAR(state->phase, c.phase, 1e-9) << c.division << " at ppq " << c.ppq;
    }
}

TEST_F(OneModulator, RetriggerRestartsTheCycleWhenPlayStarts)
{
    freeRunning(1.0);
    state->triggerRetrig = true;
    blocks(30, true); // the first block is a start: it stays at 0
    blocks(1, false);
    EXPECT_NEAR(state->phase, 0.29, 1e-9);

    blocks(1, true);
    EXPECT_DOUBLE_EQ(state->phase, 0.0);
    blocks(1, true);
    EXPECT_NEAR(state->phase, 0.01, 1e-9);
}

TEST_F(OneModulator, GateMovesTheLfoAndARisingGateRetriggers)
{
    freeRunning(1.0);
    state->triggerGate = true;
    blocks(5, true); // playing alone does not move a gated LFO
    EXPECT_DOUBLE_EQ(state->phase, 0.0);

    state->publishCarrierGate(true);
    blocks(20, false);
    EXPECT_NEAR(state->phase, 0.2, 1e-9);

    state->publishCarrierGate(false);
    blocks(3, false);
    EXPECT_NEAR(state->phase, 0.2, 1e-9);

    state->triggerRetrig = true;
    state->publishCarrierGate(true);
    blocks(1, false);
    EXPECT_DOUBLE_EQ(state->phase, 0.0);
    blocks(1, false);
    EXPECT_NEAR(state->phase, 0.01, 1e-9);
}

TEST_F(OneModulator, FreeOneShotRunsOneCycleAndRestartsWithRetrigger)
{
    freeRunning(10.0); // 0.1 of the cycle per block
    state->oneshot = true;
    state->triggerRetrig = true;

    blocks(5, true);
    EXPECT_NEAR(state->phase, 0.5, 1e-9);
    EXPECT_TRUE(state->oneshotRunning);

    blocks(10, true);
    EXPECT_DOUBLE_EQ(state->phase, 1.0);
    EXPECT_FALSE(state->oneshotRunning);
    EXPECT_NEAR(state->output, 1.0, 1e-6);

    blocks(2, false); // stopping rewinds a retriggered shot
    EXPECT_DOUBLE_EQ(state->phase, 0.0);

    blocks(1, true);
    EXPECT_NEAR(state->phase, 0.1, 1e-9);
    EXPECT_TRUE(state->oneshotRunning);
}

TEST_F(OneModulator, SyncedOneShotEndsWhenTheCycleWraps)
{
    state->oneshot = true;
    state->barsPerCycle = 1.0;
    blockAt(0.5);
    EXPECT_NEAR(state->phase, 0.125, 1e-9);
    blockAt(3.5);
    EXPECT_NEAR(state->phase, 0.875, 1e-9);
    EXPECT_TRUE(state->oneshotRunning);

    blockAt(4.2);
    EXPECT_DOUBLE_EQ(state->phase, 1.0);
    EXPECT_FALSE(state->oneshotRunning);
    blockAt(4.6);
    EXPECT_DOUBLE_EQ(state->phase, 1.0);
}

// After a shot has ended (phase 1), each start runs the next one from the
// bar position of its block to the next wrap: play starting again, and a
// rising gate with the gate trigger on, while playing or stopped.
TEST_F(OneModulator, SyncedOneShotRunsAgainFromTheBarPositionOfEachStart)
{
    state->oneshot = true;
    state->barsPerCycle = 1.0;
    blockAt(3.0);
    blockAt(4.4); // wrapped: the shot is over
    ASSERT_DOUBLE_EQ(state->phase, 1.0);

    struct Start
    {
        const char* how;
        bool gate;           // the gate trigger on, and the gate rising at ppq
        bool stoppedBefore;  // the transport stood before the start
        bool playingAtStart; // and plays in the start's block
    };
    const Start starts[] = {
        {"play starting again", false, true, true},
        {"a rising gate while playing", true, false, true},
        {"a rising gate while stopped, then play", true, true, false},
    };
    double ppq = 8.0;
    for (const auto& start : starts)
    {
        SCOPED_TRACE(start.how);
        state->triggerGate = start.gate;
        // Play to the end of the shot before, stopping where asked.
        blockAt(ppq - 0.2);
        blockAt(ppq + 0.1);
        ASSERT_DOUBLE_EQ(state->phase, 1.0);
        if (start.stoppedBefore)
            blockAt(ppq + 0.1, false);
        EXPECT_DOUBLE_EQ(state->phase, 1.0) << "rests at the end";

        if (start.gate)
            state->publishCarrierGate(true);
        blockAt(ppq + 1.0, start.playingAtStart);
        EXPECT_NEAR(state->phase, 0.25, 1e-9) << "from the start's bar position";
        EXPECT_TRUE(state->oneshotRunning);
        blockAt(ppq + 3.0);
        EXPECT_NEAR(state->phase, 0.75, 1e-9);
        blockAt(ppq + 4.1);
        EXPECT_DOUBLE_EQ(state->phase, 1.0) << "held at the end after the wrap";
        EXPECT_FALSE(state->oneshotRunning);
        blockAt(ppq + 5.0);
        EXPECT_DOUBLE_EQ(state->phase, 1.0);
        if (start.gate)
            state->publishCarrierGate(false);
        ppq += 8.0;
    }
}

TEST_F(OneModulator, SyncedLoopSwitchedToOnceGoesOnFromWhereItIs)
{
    state->barsPerCycle = 1.0;
    blockAt(1.0);
    blockAt(2.0);
    ASSERT_NEAR(state->phase, 0.5, 1e-9);

    state->oneshot = true;
    blockAt(2.4);
    EXPECT_NEAR(state->phase, 0.6, 1e-9);
    EXPECT_TRUE(state->oneshotRunning);
    blockAt(3.6);
    EXPECT_NEAR(state->phase, 0.9, 1e-9);
    blockAt(4.2);
    EXPECT_DOUBLE_EQ(state->phase, 1.0);
    EXPECT_FALSE(state->oneshotRunning);

    // A loop that stood still ahead of the bar position (its gate closed)
    // goes on from the bar position too, instead of ending at once.
    state->oneshot = false;
    state->triggerGate = true;
    state->publishCarrierGate(true);
    blockAt(7.6);
    state->publishCarrierGate(false);
    blockAt(8.4);
    ASSERT_NEAR(state->phase, 0.9, 1e-9) << "stood still";
    state->oneshot = true;
    blockAt(8.8);
    EXPECT_NEAR(state->phase, 0.2, 1e-9);
    EXPECT_TRUE(state->oneshotRunning);
}

// A synced LFO follows the bar: a gate that rises or falls moves a looping
// one nowhere, and the fall of a gate leaves a running shot alone.
TEST_F(OneModulator, SyncedGateStartsOnlyAOneShotAndItsFallStopsNothing)
{
    state->barsPerCycle = 1.0;
    state->triggerGate = true;
    state->triggerRetrig = true;
    blockAt(0.5); // play starting restarts a retriggered loop: not this test's point
    state->publishCarrierGate(true);
    blockAt(1.0);
    EXPECT_NEAR(state->phase, 0.25, 1e-9) << "a looping one is not restarted by the rise";

    state->oneshot = true;
    blockAt(1.4);
    state->publishCarrierGate(false);
    blockAt(1.8);
    EXPECT_NEAR(state->phase, 0.45, 1e-9);
    EXPECT_TRUE(state->oneshotRunning) << "the fall stops nothing";
}

TEST_F(OneModulator, EnvelopeWithoutDurationUsesTwoAndAHalfSecondsPerUnit)
{
    state->isEnvelope = true;
    state->envDuration = 0.0f;
    blocks(10, true); // play gates an envelope with the play trigger
    EXPECT_TRUE(state->envRunning);
    EXPECT_NEAR(state->envPosition, 0.04f, 1e-5f);
    EXPECT_NEAR(state->phase, 0.04, 1e-5);
}

TEST_F(OneModulator, GatedEnvelopeHoldsAtSustainThenRunsToTheEnd)
{
    state->isEnvelope = true;
    state->triggerGate = true;
    state->envDuration = 0.25f; // 0.04 x units per block
    state->sustainX = 0.55f;
    state->endX = 1.0f;

    blocks(20, true);
    EXPECT_FLOAT_EQ(state->envPosition, 0.55f);
    EXPECT_TRUE(state->envRunning);

    blocks(11, false); // gate released: on from the sustain point
    EXPECT_NEAR(state->envPosition, 0.99f, 1e-4f);
    EXPECT_TRUE(state->envRunning);

    blocks(1, false);
    EXPECT_FLOAT_EQ(state->envPosition, 0.0f);
    EXPECT_FALSE(state->envRunning);
    EXPECT_DOUBLE_EQ(state->phase, 0.0);
}

// With the play trigger, an envelope's gate is play: a state whose first
// block plays sees its gate rise from "not held" and runs its one pass, and
// play going on after that pass starts nothing more. One whose first block is
// stopped rests until play starts. A state made again under the same id (a
// node an undo or redo brings back) starts afresh the same way.
TEST_F(OneModulator, EnvelopeRunsOncePerRiseOfPlayFromItsFirstBlock)
{
    struct Row
    {
        const char* name;
        bool playingAtItsFirstBlock;
        bool broughtBack;
    };
    const Row rows[] = {
        {"begun while playing", true, false},
        {"begun while stopped", false, false},
        {"brought back while playing", true, true},
        {"brought back while stopped", false, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const juce::String id = juce::String("env ") + row.name;
        auto begin = [this, &id]
        {
            auto* envelope = engine.registerState(id);
            envelope->isEnvelope = true;
            envelope->envDuration = 1.0f; // 0.01 x units per block
            return envelope;
        };
        blocks(1, row.playingAtItsFirstBlock); // the transport as the envelope finds it
        auto* envelope = begin();
        if (row.broughtBack)
        {
            blocks(150, true); // its pass, before it goes
            blocks(1, row.playingAtItsFirstBlock);
            engine.removeStates(id);
            envelope = begin();
        }

        blocks(10, row.playingAtItsFirstBlock);
        if (row.playingAtItsFirstBlock)
        {
            EXPECT_TRUE(envelope->envRunning);
            EXPECT_NEAR(envelope->envPosition, 0.1f, 1e-5f);
            blocks(91, true); // past its end, single-precision steps of 0.01 summed
            EXPECT_FALSE(envelope->envRunning);
            blocks(50, true); // play goes on: its one pass is done
            EXPECT_FALSE(envelope->envRunning);
            EXPECT_FLOAT_EQ(envelope->envPosition, 0.0f);
        }
        else
        {
            EXPECT_FALSE(envelope->envRunning);
            EXPECT_FLOAT_EQ(envelope->envPosition, 0.0f);
            blocks(10, true); // play starts
            EXPECT_TRUE(envelope->envRunning);
            EXPECT_NEAR(envelope->envPosition, 0.1f, 1e-5f);
        }
        blocks(1, false);
        engine.removeStates(id);
    }
}

// With the play trigger the transport alone gates an envelope: the note gate
// the timer publishes between blocks (about every third block, released or
// held) neither starts it again nor stands in for the gate it had, whatever
// its retrigger and gate switches. It starts once when play starts, holds at
// sustain while playing when Gate is on (else runs its one pass), and is
// released once when play stops.
TEST_F(OneModulator, EnvelopeOnPlayIgnoresTheNoteGateTheTimerPublishes)
{
    struct Row
    {
        const char* name;
        bool retrig;
        bool gate;
        bool noteHeld;
    };
    const Row rows[] = {
        {"gate, no note", false, true, false},
        {"gate, note held", false, true, true},
        {"retrigger and gate, no note", true, true, false},
        {"retrigger, no note", true, false, false},
        {"neither, note held", false, false, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const juce::String id = juce::String("env ") + row.name;
        auto* envelope = engine.registerState(id);
        envelope->isEnvelope = true;
        envelope->triggerRetrig = row.retrig;
        envelope->triggerGate = row.gate;
        envelope->envDuration = 1.0f; // 0.01 x units per block
        envelope->sustainX = 0.55f;
        envelope->endX = 1.0f;
        // Blocks as the host plays them, the timer's note gate among them.
        auto ticked = [&](int count, bool playing)
        {
            for (int i = 0; i < count; ++i)
            {
                if (i % 3 == 0)
                    envelope->publishCarrierGate(row.noteHeld);
                blocks(1, playing);
            }
        };

        ticked(10, false);
        EXPECT_FALSE(envelope->envRunning) << "stopped: at rest";

        ticked(30, true);
        EXPECT_NEAR(envelope->envPosition, 0.3f, 1e-4f) << "one start when play starts";
        ticked(300, true);
        if (row.gate)
        {
            EXPECT_FLOAT_EQ(envelope->envPosition, 0.55f) << "held at sustain while playing";
            EXPECT_TRUE(envelope->envRunning);
            ticked(30, false);
            EXPECT_NEAR(envelope->envPosition, 0.85f, 1e-4f) << "released once on stop";
            ticked(20, false);
        }
        else
        {
            ticked(1, true);
        }
        EXPECT_FALSE(envelope->envRunning) << "its pass done";
        EXPECT_FLOAT_EQ(envelope->envPosition, 0.0f);
        blocks(1, false);
        engine.removeStates(id);
    }
}

TEST_F(OneModulator, EnvelopeOnTheNoteGateRunsThroughWithoutHolding)
{
    state->isEnvelope = true;
    state->triggerPlay = false;
    state->envDuration = 0.25f;
    state->publishCarrierGate(true);
    blocks(20, false);
    EXPECT_NEAR(state->envPosition, 0.8f, 1e-4f);
    blocks(6, false);
    EXPECT_FALSE(state->envRunning); // passed the end at 1.0
    blocks(1, false);
    EXPECT_FALSE(state->envRunning); // the gate is still held: no new start
}

TEST_F(OneModulator, CurveJumpsAreNotInterpolated)
{
    CurveSamples square;
    for (int j = 0; j < curveTableSize; ++j)
        square[(size_t)j] = j < 512 ? 0.0f : 1.0f;
    state->curveTable.publish(square);
    state->triggerPlay = false; // the phase stays where it is put

    const double between = 511.5 / 1023.0;
    state->phase = between - 0.1 / 1023.0;
    blocks(1, true);
    EXPECT_DOUBLE_EQ(state->output, 0.0);
    state->phase = between + 0.1 / 1023.0;
    blocks(1, true);
    EXPECT_DOUBLE_EQ(state->output, 1.0);
}

TEST_F(OneModulator, SkipFlagFreezesPhaseAndOutput)
{
    freeRunning(1.0);
    blocks(10, true);
    const double phase = state->phase;
    const double output = state->output;

    engine.skipLfoPass = true;
    blocks(10, true);
    EXPECT_DOUBLE_EQ(state->phase, phase);
    EXPECT_DOUBLE_EQ(state->output, output);

    engine.skipLfoPass = false;
    blocks(1, true);
    EXPECT_NEAR(state->phase, phase + 0.01, 1e-9);
}

TEST(ModulatorCurve, StateWithoutReadyTableKeepsItsOutput)
{
    ModulationEngine engine;
    auto* state = engine.registerState("lfo-unready");
    state->synced = false;
    state->output = 0.42;
    engine.isPlaying = true;
    engine.processModulators(480);
    EXPECT_GT(state->phase, 0.0);
    EXPECT_DOUBLE_EQ(state->output, 0.42);
}
