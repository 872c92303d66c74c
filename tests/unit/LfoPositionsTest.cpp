/*
 * Checks what publishLfoPositions reports for modulator nodes, and the decibel curve applied to
 * envelope outputs. A test adds nodes through the fixture, sets phase, envelope and table state by
 * hand, then publishes once without running an audio block. The page batch receives a position
 * keyed by id, while displayOutput and the lfoPosition property in the tree receive the output, so
 * one can change while the other is kept.
 */
#include "modulation/timerside/LfoPositions.h"
#include "modulation/realtime/ModulationEngine.h"
#include "modulation/modulators/ModulatorNode.h"
#include "foundation/shared/Identifiers.h"
#include "support/StateTrees.h"
#include "pagechannel/protocol/PageUpdateBatch.h"
#include "support/CurveTables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using test_support::constantCurve;

CurveSamples ramp()
{
    CurveSamples samples{};
    for (int j = 0; j < curveTableSize; ++j)
        samples[(size_t)j] = (float)j / 1023.0f;
    return samples;
}

// LFO and envelope nodes under "Macros", each with its "Props" and a state in
// the engine whose table the test sets directly.
struct Modulators : ::testing::Test
{
    // The id links the tree entry to the node. The returned reference stays valid as more nodes
    // are added, because the array holds pointers and growing it does not move the nodes.
    ModulatorNode& add(const juce::String& id, bool envelope)
    {
        juce::ValueTree node("LFO" + juce::String(macros.getNumChildren() + 1));
        node.setProperty("id", id, nullptr);
        node.appendChild(state_trees::modulatorProps(envelope, {}), nullptr);
        macros.appendChild(node, nullptr);
        return *nodes.add(new ModulatorNode(id, root, &engine));
    }

    double lfoPosition(const juce::String& id) const
    {
        return macros.getChildWithProperty("id", id).getChildWithName(IDs::Props)[IDs::lfoPosition];
    }

    // Members are destroyed in reverse order, so the nodes go before the engine whose address they
    // were given. root must precede macros, which is initialised from it.
    ModulationEngine engine;
    juce::ValueTree root{IDs::Ferrulo};
    juce::ValueTree macros{root.getOrCreateChildWithName(IDs::Macros, nullptr)};
    juce::OwnedArray<ModulatorNode> nodes;
    PageUpdateBatch batch;
};
} // namespace

TEST(EnvelopeDisplayGain, FollowsTheLevelCurveInDecibels)
{
    // 0.67 lies halfway between 0.5 (-12 dB) and 0.84 (-3 dB) and gives -7.5 dB, so that stretch
    // is linear in decibels, not in gain. Inputs outside 0 to 1 clamp to silence or full gain.
    const struct
    {
        float value;
        float gain;
    } cases[] = {
        {-0.5f, 0.0f},
        {0.0f, 0.0f},
        {0.08f, std::pow(10.0f, -75.0f / 20.0f)},
        {0.16f, std::pow(10.0f, -30.0f / 20.0f)},
        {0.5f, std::pow(10.0f, -12.0f / 20.0f)},
        {0.67f, std::pow(10.0f, -7.5f / 20.0f)},
        {0.84f, std::pow(10.0f, -3.0f / 20.0f)},
        {0.92f, std::pow(10.0f, -1.5f / 20.0f)},
        {1.0f, 1.0f},
        {1.7f, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(envelopeDisplayGain(c.value), c.gain, 1e-5f) << c.value;
    EXPECT_NEAR(envelopeDisplayGain(0.5f), 0.251f, 0.001f);
    EXPECT_NEAR(envelopeDisplayGain(0.16f), 0.0316f, 0.0001f);
}

TEST_F(Modulators, PositionsAndOutputsReachThePageAndTheTree)
{
    auto& lfo = add("lfo-a", false);
    lfo.state->curveTable.publish(ramp());
    lfo.state->phase = 0.25;

    auto& running = add("lfo-env-running", true);
    running.state->curveTable.publish(constantCurve(0.5f));
    running.state->envPosition = 0.4f;
    running.state->envRunning = true;

    // The preset 0.9 proves that the expected 0 is really written, while the resting position 0.7
    // is still reported.
    auto& idle = add("lfo-env-idle", true);
    idle.state->curveTable.publish(constantCurve(0.5f));
    idle.state->envPosition = 0.7f;
    idle.displayOutput = 0.9f;

    // Phase 0.5 on the ramp would give 0.5; an inactive node instead reports position 0 and keeps
    // its 0.3, which still reaches the tree.
    auto& inactive = add("lfo-inactive", false);
    inactive.state->curveTable.publish(ramp());
    inactive.state->phase = 0.5;
    inactive.state->active = false;
    inactive.displayOutput = 0.3f;

    publishLfoPositions(nodes, macros, batch);

    ASSERT_TRUE(batch.positionsDirty);
    const auto& positions = batch.lfoPositions;
    EXPECT_NEAR((double)positions["lfo-a"], 0.25, 1e-6);
    EXPECT_NEAR((double)positions["lfo-env-running"], 0.4, 1e-6);
    EXPECT_NEAR((double)positions["lfo-env-idle"], 0.7, 1e-6);
    EXPECT_EQ((double)positions["lfo-inactive"], 0.0);

    const struct
    {
        ModulatorNode* node;
        float output;
    } outputs[] = {{&lfo, 0.25f},
                   {&running, std::pow(10.0f, -12.0f / 20.0f)},
                   {&idle, 0.0f},
                   {&inactive, 0.3f}};
    for (const auto& o : outputs)
    {
        SCOPED_TRACE(o.node->id);
        EXPECT_NEAR(o.node->displayOutput, o.output, 1e-4f);
        EXPECT_NEAR(lfoPosition(o.node->id), o.output, 1e-4);
    }
}

TEST_F(Modulators, ANodeWithoutReadyTableReportsZeroAndKeepsItsOutput)
{
    auto& lfo = add("lfo-not-ready", false);
    lfo.state->phase = 0.6;
    lfo.displayOutput = 0.42f;
    ASSERT_FALSE(lfo.state->curveTable.isReady());

    publishLfoPositions(nodes, macros, batch);

    EXPECT_EQ((double)batch.lfoPositions["lfo-not-ready"], 0.0);
    EXPECT_FLOAT_EQ(lfo.displayOutput, 0.42f);
    EXPECT_NEAR(lfoPosition("lfo-not-ready"), 0.42, 1e-6);
}

TEST_F(Modulators, ANodeWithoutTreeEntryStillReportsItsPosition)
{
    auto& lfo = add("lfo-gone", false);
    lfo.state->curveTable.publish(ramp());
    lfo.state->phase = 0.5;
    // The node and its state remain; with just the tree entry gone, position and displayOutput
    // must not depend on finding it.
    macros.removeAllChildren(nullptr);

    publishLfoPositions(nodes, macros, batch);

    EXPECT_NEAR((double)batch.lfoPositions["lfo-gone"], 0.5, 1e-6);
    EXPECT_NEAR(lfo.displayOutput, 0.5f, 1e-4f);
}
