// One audio block of the modulation engine: the modulators move, then the
// graph is evaluated unless a rebuild holds it.

#include "GraphPassFixture.h"

#include "modulation/realtime/AudioBlockEvaluation.h"
#include "modulation/realtime/CurveSampling.h"
#include "modulation/realtime/ModulatorState.h"

namespace
{
// One LFO linked at depth 0.5 to a parameter resting at 0.2, so a test can tell the modulators'
// step from the graph's write.
class AudioBlock : public GraphPassFixture
{
protected:
    AudioBlock()
    {
        // Added before the knob, so the pass reaches it first and the knob gets this block's
        // output, not the previous one's.
        lfo = addSource(0.0);
        knob = addKnob(0, 1, 0.2);
        link(lfo, knob, 0.5);
        linkRanges();

        state = engine.registerState("lfo-1");
        state->synced = false;
        state->rateHz = 1.0;
        // A straight ramp from 0 to 1: the output equals the phase.
        CurveSamples ramp{};
        sampleCurve({{0.0f, 0.0f, 0.5f}, {1.0f, 1.0f, 0.5f}}, StepRule::laterPoint, ramp);
        state->curveTable.publish(ramp);
        node(lfo).modulatorState = state;

        engine.sampleRate = 48000.0;
        engine.isPlaying = true;
        // The parameter starts at the knob's base, as neither test hands one over.
        setParam(0, 1, 0.2);
    }

    int knob = 0;
    int lfo = 0;
    ModulatorState* state = nullptr;
};
} // namespace

TEST_F(AudioBlock, TheModulatorsMoveAndTheGraphWritesTheirOutput)
{
    evaluateAudioBlock(engine, graph, 4800); // a tenth of a cycle
    EXPECT_NEAR(state->phase, 0.1, 1e-9);
    EXPECT_NEAR(state->output, 0.1, 1e-6);
    EXPECT_NEAR(param(0, 1), 0.2 + 0.1 * 0.5, 1e-6);
    EXPECT_FALSE(graph.audioPassRunning.load());
}

TEST_F(AudioBlock, WhileARebuildHoldsTheGraphTheModulatorsMoveButNothingIsWritten)
{
    ASSERT_TRUE(graph.tryBeginGraphChange());
    evaluateAudioBlock(engine, graph, 4800);
    EXPECT_NEAR(state->output, 0.1, 1e-6);
    EXPECT_DOUBLE_EQ(param(0, 1), 0.2);
    // A pass that was refused entry must not leave its running flag up.
    EXPECT_FALSE(graph.audioPassRunning.load());
    graph.endGraphChange();

    // The held block's time still counts: the phase goes from 0.1 to 0.2, so the parameter jumps
    // from 0.2 straight to 0.3.
    evaluateAudioBlock(engine, graph, 4800);
    EXPECT_NEAR(state->output, 0.2, 1e-6);
    EXPECT_NEAR(param(0, 1), 0.2 + 0.2 * 0.5, 1e-6);
}
