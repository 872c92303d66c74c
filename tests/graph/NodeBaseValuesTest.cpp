// Base values of knobs and of macros that links modulate, between the tree,
// the page and the audio pass: the user moving a parameter in REAPER, the
// page editing a value, links moving the total.

#include "TimerModulationFixture.h"

#include "modulation/realtime/ModulatorState.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"

class NodeBaseValues : public TimerModulation
{
protected:
    double filterParam() const { return ReaperApi::TrackFX_GetParamNormalized(synthTrack, 0, 0); }
    void userMovesFilterParam(double v) const
    {
        ReaperApi::TrackFX_SetParamNormalized(synthTrack, 0, 0, v);
    }

    // An LFO whose curve output the test sets after the rebuild.
    juce::ValueTree addSourceLfo() { return lfo = addLfo(1); }
    void setLfoOutput(double output) { stateOf(lfo)->output = output; }

    // A base the page moves by less than the audio pass's write threshold (a
    // typed value a float's rounding off what REAPER holds) still reaches
    // REAPER, as a restore writes it; a base handed over again unchanged
    // writes nothing, so a hair the user moved the parameter by in REAPER
    // stays.
    void expectABaseMovedByAHairInReaper(bool linked)
    {
        const double offset = linked ? 0.25 : 0.0;
        if (linked)
            addSourceLfo();
        auto knob = addKnob(1, 0, 0, 0.5);
        if (linked)
            addEntry(lfo, knob, 0.5);
        ASSERT_TRUE(rebuild());
        if (linked)
            setLfoOutput(0.5);
        tick();
        audioPass();
        ASSERT_EQ(filterParam(), 0.5 + offset);

        const double typed = static_cast<float>(0.5 + 1e-6);
        knob.setProperty(IDs::BaseValue, typed, nullptr);
        tick();
        audioPass();
        EXPECT_EQ(filterParam(), typed + offset) << "the new base";

        userMovesFilterParam(typed + offset + 2e-5);
        tick();
        audioPass();
        EXPECT_EQ(filterParam(), typed + offset + 2e-5) << "the user's hair";
    }

    juce::ValueTree lfo;
};

TEST_F(NodeBaseValues, AKnobSendsItsBaseEveryTickAndFollowsTheUserInReaper)
{
    auto knob = addKnob(1, 0, 0, 0.25);
    ASSERT_TRUE(rebuild());

    for (int i = 0; i < 3; ++i)
    {
        tick();
        const auto pushes = pushesFor(knob);
        ASSERT_EQ(pushes.size(), 1u) << "tick " << i;
        EXPECT_DOUBLE_EQ(pushes[0].value, 0.25);
        EXPECT_DOUBLE_EQ(pushes[0].modulated, -1.0) << "no incoming links";
        audioPass();
        EXPECT_NEAR(filterParam(), 0.25, 1e-6);
    }

    userMovesFilterParam(0.75);
    audioPass();
    tick();
    EXPECT_NEAR((double)knob[IDs::BaseValue], 0.75, 1e-6);
    ASSERT_EQ(pushesFor(knob).size(), 1u);
    EXPECT_NEAR(pushesFor(knob)[0].value, 0.75, 1e-6);
    EXPECT_FALSE(nodeOf(knob)->pendingBaseSet.isRaised()) << "REAPER already holds it";

    tick();
    audioPass();
    EXPECT_NEAR(filterParam(), 0.75, 1e-6) << "the user's value stays";
    EXPECT_NEAR((double)knob[IDs::BaseValue], 0.75, 1e-6);

    nodeOf(knob)->active = false;
    tick();
    EXPECT_TRUE(pushesFor(knob).empty()) << "an inactive knob sends nothing";
}

// Under modulation the parameter holds base plus offset; a move by the user
// sets the base to what lies under the offset, and the page gets the total.
TEST_F(NodeBaseValues, AModulatedKnobTakesTheBaseUnderItsOffset)
{
    addSourceLfo();
    auto knob = addKnob(1, 0, 0, 0.25);
    addEntry(lfo, knob, 0.5); // adds 0.25
    ASSERT_TRUE(rebuild());
    setLfoOutput(0.5);

    tick();
    audioPass();
    EXPECT_NEAR(filterParam(), 0.5, 1e-6);
    tick();
    ASSERT_EQ(pushesFor(knob).size(), 1u);
    EXPECT_DOUBLE_EQ(pushesFor(knob)[0].value, 0.25);
    EXPECT_NEAR(pushesFor(knob)[0].modulated, 0.5, 1e-6);

    audioPass();
    userMovesFilterParam(0.875);
    audioPass();
    tick();
    EXPECT_NEAR((double)knob[IDs::BaseValue], 0.625, 1e-6);
    EXPECT_NEAR(pushesFor(knob)[0].value, 0.625, 1e-6);
    EXPECT_NEAR(pushesFor(knob)[0].modulated, 0.875, 1e-6);
}

TEST_F(NodeBaseValues, AKnobsBaseMovedByAHairReachesReaper)
{
    expectABaseMovedByAHairInReaper(false);
}

TEST_F(NodeBaseValues, AModulatedKnobsBaseMovedByAHairReachesReaper)
{
    expectABaseMovedByAHairInReaper(true);
}

// A modulated macro's value the page moves by less than the exchange
// threshold is handed over as its new base, as a knob's is, and its carrier's
// slider takes base plus links.
TEST_F(NodeBaseValues, AModulatedMacrosValueMovedByAHairReachesItsCarrier)
{
    addSourceLfo();
    auto macro = addMacro(1, 0.25);
    addEntry(lfo, macro, 0.5);
    ASSERT_TRUE(rebuild());
    setLfoOutput(0.5);
    tick();
    audioPass();
    tick();
    ASSERT_NEAR(macroSlider(macro), 0.5, 1e-9);

    macro.setProperty(IDs::Value, 0.2506, nullptr); // the page
    tick();
    audioPass();
    EXPECT_NEAR(nodeOf(macro)->total.get(), 0.5006, 1e-9);
    EXPECT_NEAR(macroSlider(macro), 0.5006, 1e-9);
}

TEST_F(NodeBaseValues, AModulatedMacroSendsChangesOnlyAndTakesInputsFromReaper)
{
    addSourceLfo();
    auto macro = addMacro(1, 0.25);
    addEntry(lfo, macro, 0.5);
    ASSERT_TRUE(rebuild());
    setLfoOutput(0.5);
    auto* node = nodeOf(macro);

    tick();
    audioPass();
    tick();
    ASSERT_EQ(pushesFor(macro).size(), 1u) << "the total moved";
    EXPECT_DOUBLE_EQ(pushesFor(macro)[0].value, 0.25);
    EXPECT_NEAR(pushesFor(macro)[0].modulated, 0.5, 1e-6);
    tick();
    EXPECT_TRUE(pushesFor(macro).empty()) << "nothing moved";

    macro.setProperty(IDs::Value, 0.375, nullptr); // the page
    tick();
    ASSERT_EQ(pushesFor(macro).size(), 1u);
    EXPECT_DOUBLE_EQ(pushesFor(macro)[0].value, 0.375);
    ASSERT_TRUE(node->pendingBaseSet.isRaised());
    audioPass();
    EXPECT_NEAR(node->total.get(), 0.625, 1e-6);
    tick();
    ASSERT_EQ(pushesFor(macro).size(), 1u);
    EXPECT_DOUBLE_EQ(pushesFor(macro)[0].value, 0.375);
    EXPECT_NEAR(pushesFor(macro)[0].modulated, 0.625, 1e-6);

    node->externalValue = 0.125; // the audio pass saw the slider's base move
    node->externalValueSet.raise();
    tick();
    EXPECT_DOUBLE_EQ((double)macro[IDs::Value], 0.125);
    EXPECT_FALSE(node->pendingBaseSet.isRaised());

    node->midiValue = 0.875; // a learned controller
    node->midiValueSet.raise();
    node->externalValueSet.raise();
    tick();
    EXPECT_DOUBLE_EQ((double)macro[IDs::Value], 0.875);
    EXPECT_FALSE(node->externalValueSet.isRaised()) << "the controller wins";
    EXPECT_TRUE(node->pendingBaseSet.isRaised());
    EXPECT_DOUBLE_EQ(node->pendingBase.get(), 0.875);
}
