// LFO and envelope carriers' sliders and the native model following each
// other on the timer tick: which side wins in each automation mode, the
// learned controllers, and note gates reaching the runtime.

#include "CarrierInstance.h"

#include "extension/carriersync/CarrierSliderSync.h"
#include "extension/midilearn/MidiLearn.h"
#include "modulation/carriers/CarrierSliders.h"
#include "modulation/modulators/EnvelopeShape.h"
#include "modulation/modulators/ModulatorProps.h"
#include "foundation/shared/Identifiers.h"

#include <vector>

namespace
{
// Makes the carrier sliders and the native model disagree, runs the tick and checks which side
// gave way. Each record keeps the value last exchanged, in lastValue for the rate, stageValues for
// the stages and lastMorph for the morph position, and a side counts as moved when it differs from
// that value. Automation mode, gesture, learned controller and latch then pick the winner. The
// tests therefore set slider, model and exchanged value together before a tick, since a leftover
// in one of them would look like a move. The later tests send MIDI through the same tick to reach
// the gates and the learned controllers.
constexpr int attack = 1;
constexpr int attackValue = CarrierParam::envFirstStageValue + attack;
// Controller sliders lie two apart per stage, while the value sliders lie one apart. Attack is
// stage 1, so its controller is at offset 2 and its value at offset 1.
constexpr int attackCc = CarrierParam::envFirstStageCc + 2 * attack;

enum Winner
{
    // Neither means that both sides keep what they had and the exchanged value stays as it was, so
    // the two may go on disagreeing.
    neither,
    sliderWins,
    modelWins,
};
} // namespace

class CarrierSync : public CarrierInstance
{
protected:
    CarrierSync()
    {
        auto lfoNode = addNode("LFO1", "lfo-l", "LFO");
        // The rate has to be set before addCarrier, which copies freeRate into lastValue. Set
        // later, it would look like a change made by the page.
        lfoNode.getChildWithName(IDs::Props)
            .setProperty(IDs::freeRate, 0.5, nullptr)
            .setProperty(IDs::mode, "FREE", nullptr);
        lfo = &addCarrier(lfoNode);
        lfoRuntime = &addRuntime("lfo-l");
        env = &addCarrier(addNode("LFO2", "lfo-e", "ENV"));
        envRuntime = &addRuntime("lfo-e");
        // The slider starts at the same 0.5 as freeRate and lastValue, so the rate has nothing to
        // exchange until a test moves one side.
        setSlider(*lfo, CarrierParam::value, 0.5);
        for (int k = 0; k < 6; ++k)
            setSlider(*env, CarrierParam::envFirstStageValue + k,
                      ParamLinkJSFX::defaultStageValues[(size_t)k]);
    }

    void setMode(int mode) { ReaperApi::SetTrackAutomationMode(slotTrack, mode); }

    // Runs the slider exchange alone. Learning a controller needs the whole extension.timerTick,
    // which the last test calls instead.
    void tick() { syncCarrierSlidersWithModel(extension); }

    ParamLinkJSFX* lfo = nullptr;
    ParamLinkJSFX* env = nullptr;
    ModulatorNode* lfoRuntime = nullptr;
    ModulatorNode* envRuntime = nullptr;
};

TEST_F(CarrierSync, TheRateSliderAndFreeRateFollowTheAutomationMode)
{
    struct Case
    {
        const char* what;
        int mode;
        // touched stands for a gesture on the page and learned for a controller on the rate;
        // latchedBefore is a latch left from an earlier tick.
        bool touched, learned, latchedBefore, sliderMoves, modelMoves;
        Winner winner;
        bool latchedAfter;
    };
    // The slider moves to 0.7 (automation, a controller), the model to 0.3
    // (the page); both were 0.5.
    const Case cases[] = {
        {"read: automation plays into the node", 1, false, false, false, true, false, sliderWins,
         false},
        {"read: a page change is recorded", 1, false, false, false, false, true, modelWins, false},
        {"read: the slider wins a tie", 1, false, false, false, true, true, sliderWins, false},
        {"trim/read", 0, false, false, false, true, true, sliderWins, false},
        {"no mode", -1, false, false, false, true, true, sliderWins, false},
        {"write: the node always writes", 3, false, false, false, true, false, modelWins, false},
        {"touch: the slider wins without gesture", 2, false, false, false, true, true, sliderWins,
         false},
        {"touch: a page change alone stays", 2, false, false, false, false, true, neither, false},
        {"touch: a gesture writes", 2, true, false, false, true, true, modelWins, false},
        {"touch: a learned controller writes", 2, false, true, false, false, true, modelWins,
         false},
        {"latch: the slider wins without gesture", 4, false, false, false, true, true, sliderWins,
         false},
        {"latch: a gesture latches", 4, true, false, false, true, true, modelWins, true},
        {"latch preview: a learned controller latches", 5, false, true, false, false, true,
         modelWins, true},
        {"latch: once latched, the node writes", 4, false, false, true, true, false, modelWins,
         true},
        {"nothing moved", 1, false, false, false, false, false, neither, false},
    };
    // The transport has to play for the latch cases, as a latch is dropped when playback stops or
    // pauses.
    sim.setPlayState(1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        setMode(c.mode);
        lfo->touched = c.touched;
        lfo->latched = c.latchedBefore;
        // Resets the reference both sides are compared with. Without it the previous case's
        // result, such as 0.7, would make an untouched 0.5 look like a move.
        lfo->lastValue = 0.5;
        setSlider(*lfo, CarrierParam::value, c.sliderMoves ? 0.7 : 0.5);
        lfo->props.setProperty(IDs::freeRate, c.modelMoves ? 0.3 : 0.5, nullptr);
        // For the rate, the learned state comes from the node's MidiCC property; the stages and
        // the morph position use controller sliders on the effect instead.
        if (c.learned)
            lfo->node.setProperty(IDs::MidiCC, 1, nullptr);
        else
            lfo->node.removeProperty(IDs::MidiCC, nullptr);
        extension.pageUpdates.values.clear();

        tick();

        // When both sides move, a slider win leaves 0.7 on both and a model win leaves 0.3 on
        // both. For the lone page change in touch mode neither wins: the slider stays at 0.5, the
        // model at 0.3 and lastValue at 0.5.
        const double slid = c.sliderMoves ? 0.7 : 0.5, set = c.modelMoves ? 0.3 : 0.5;
        const double sliderAfter = c.winner == modelWins ? set : slid;
        const double modelAfter = c.winner == sliderWins ? slid : set;
        EXPECT_NEAR(sliderOf(*lfo, CarrierParam::value), sliderAfter, 1e-6);
        EXPECT_NEAR(static_cast<double>(lfo->props[IDs::freeRate]), modelAfter, 1e-9);
        EXPECT_NEAR(lfo->lastValue, c.winner == neither ? 0.5 : sliderAfter, 1e-6);
        // The page is sent a value just when the slider wins; in the other cases the model already
        // holds what the page set.
        EXPECT_EQ(extension.pageUpdates.values.contains("lfo-l"), c.winner == sliderWins);
        EXPECT_EQ(lfo->latched, c.latchedAfter);
    }
}

// An undo or redo that gives an LFO its free rate back: in every mode the
// rate slider takes it at the next tick, also where a change without a
// gesture stays off it; the change after that follows the mode again.
TEST_F(CarrierSync, ARateAnUndoGaveBackReachesTheSliderInEveryMode)
{
    sim.setPlayState(1);
    for (const int mode : {1, 2, 4, 5})
    {
        SCOPED_TRACE(mode);
        setMode(mode);
        extension.undoManager.beginNewTransaction();
        // This change goes through the undo manager, so the undo below has a step to take back.
        // The resets at the end of the loop pass nullptr and leave no step behind.
        lfo->props.setProperty(IDs::freeRate, 0.3, &extension.undoManager);
        lfo->touched = true; // the page's gesture writes the slider
        tick();
        // The latch is cleared along with the gesture, because modes 4 and 5 latch on it.
        // Otherwise the latch alone would carry the undone rate to the slider and the test would
        // prove nothing.
        lfo->touched = lfo->latched = false;
        ASSERT_NEAR(sliderOf(*lfo, CarrierParam::value), 0.3, 1e-6);

        extension.undoManager.undo();
        tick();
        EXPECT_NEAR(sliderOf(*lfo, CarrierParam::value), 0.5, 1e-6);
        EXPECT_NEAR(static_cast<double>(lfo->props[IDs::freeRate]), 0.5, 1e-9);

        lfo->props.setProperty(IDs::freeRate, 0.4, nullptr);
        tick();
        // Without a gesture or an undo, 0.4 is an ordinary page change again: read mode writes it
        // to the slider, while touch and the two latch modes leave the slider at 0.5.
        EXPECT_NEAR(sliderOf(*lfo, CarrierParam::value), mode == 1 ? 0.4 : 0.5, 1e-6);
        // Model, slider and lastValue all go back to 0.5 so that the next mode starts with nothing
        // to exchange.
        lfo->props.setProperty(IDs::freeRate, 0.5, nullptr);
        setSlider(*lfo, CarrierParam::value, 0.5);
        lfo->lastValue = 0.5;
    }
}

// A rate moved by less than the exchange threshold is still an edit, on
// either side: the page's reaches the slider, REAPER's the rate (what plays
// is what a restore plays), and neither bounces back.
TEST_F(CarrierSync, ARateMovedByAHairOnEitherSideReachesTheOther)
{
    sim.setPlayState(1);
    setMode(1);
    lfo->props.setProperty(IDs::freeRate, 0.5008, nullptr);
    tick();
    EXPECT_NEAR(sliderOf(*lfo, CarrierParam::value), 0.5008, 1e-6) << "the page's hair";

    // The slider moves from the exchanged 0.5008 to 0.5004, a step of 0.0004. The second tick is
    // there to show a bounce, if the model were to write its old rate back.
    setSlider(*lfo, CarrierParam::value, 0.5004);
    tick();
    tick();
    EXPECT_DOUBLE_EQ(sliderOf(*lfo, CarrierParam::value), 0.5004) << "REAPER's hair";
    EXPECT_DOUBLE_EQ(static_cast<double>(lfo->props[IDs::freeRate]), 0.5004);
}

// Stages and the morph position alike, in read mode: a hair moved in the
// model reaches the slider, one moved on the slider reaches the model (the
// tree and the running LFO, and the page); the float a stage or the morph is
// held in does not count as a move back.
TEST_F(CarrierSync, StagesAndMorphMovedByAHairOnEitherSideReachTheOther)
{
    const struct
    {
        const char* what;
        bool onSlider;
    } cases[] = {{"moved in the model", false}, {"moved on the slider", true}};
    sim.setPlayState(0);
    setMode(1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        envRuntime->setEnvelopeStage(attack, 0.15f);
        // The runtime holds the stage as a float, and 0.15f widened to double is about
        // 0.150000006. Using that same value for the record and the slider makes them start
        // exactly equal, so the rounding is not taken for a move.
        env->stageValues[attack] = static_cast<double>(0.15f);
        setSlider(*env, attackValue, static_cast<double>(0.15f));
        lfo->props.setProperty(IDs::morphValue, 0.5, nullptr);
        lfo->lastMorph = 0.5;
        setSlider(*lfo, CarrierParam::morph, 0.5);
        page.scripts.clear();

        const double stageHair = 0.1504, morphHair = 0.5006;
        if (c.onSlider)
        {
            setSlider(*env, attackValue, stageHair);
            setSlider(*lfo, CarrierParam::morph, morphHair);
        }
        else
        {
            // The model side differs between the two: a stage is moved in the running envelope,
            // the morph position in the node's Props.
            envRuntime->setEnvelopeStage(attack, static_cast<float>(stageHair));
            lfo->props.setProperty(IDs::morphValue, morphHair, nullptr);
        }
        tick();
        // The second tick must change nothing more; a repeated exchange would show as a second
        // script to the page or as a value moved back.
        tick();

        EXPECT_NEAR(sliderOf(*env, attackValue), stageHair, 1e-7);
        EXPECT_NEAR(envRuntime->envAttack, stageHair, 1e-7);
        EXPECT_NEAR(sliderOf(*lfo, CarrierParam::morph), morphHair, 1e-7);
        // The tree keeps the morph position as the full double, while the runtime checked next
        // holds it rounded to a float.
        EXPECT_DOUBLE_EQ(static_cast<double>(lfo->props[IDs::morphValue]), morphHair);
        EXPECT_FLOAT_EQ(lfoRuntime->morphValue, static_cast<float>(morphHair));
        EXPECT_EQ(scriptsWith("\\\"morphValue\\\",\\\"val\\\":0.500600").size(), c.onSlider ? 1 : 0)
            << "a slider move reaches the page once";
    }
}

TEST_F(CarrierSync, ALatchLastsUntilPlaybackStopsOrPauses)
{
    setMode(4);
    sim.setPlayState(1);
    lfo->touched = true;
    lfo->props.setProperty(IDs::freeRate, 0.3, nullptr);
    tick();
    // From here the gesture is over, so the latch alone lets the model win over the slider's 0.8.
    lfo->touched = false;
    // The play states are playing, playing while recording, paused and stopped. In the first two
    // the rate stays 0.3; on pause the latch drops, the slider wins and the rate becomes 0.8. The
    // order matters, because nothing latches again once it has dropped.
    for (const int playState : {1, 5, 2, 0})
    {
        SCOPED_TRACE(playState);
        sim.setPlayState(playState);
        setSlider(*lfo, CarrierParam::value, 0.8);
        tick();
        const bool stillLatched = playState == 1 || playState == 5;
        EXPECT_EQ(lfo->latched, stillLatched);
        EXPECT_NEAR(static_cast<double>(lfo->props[IDs::freeRate]), stillLatched ? 0.3 : 0.8, 1e-9);
    }
}

TEST_F(CarrierSync, EnvelopeStagesAndTheMorphPositionFollowTheAutomationMode)
{
    struct Case
    {
        const char* what;
        int mode;
        bool touched, controllerLearned, sliderMoves, modelMoves;
        Winner winner;
    };
    const Case cases[] = {
        {"read: slider", 1, false, false, true, false, sliderWins},
        {"read: model", 1, false, false, false, true, modelWins},
        {"read: both", 0, false, false, true, true, sliderWins},
        {"write", 3, false, false, true, false, modelWins},
        {"touch without gesture", 2, false, false, true, false, sliderWins},
        {"touch with gesture", 2, true, false, true, true, modelWins},
        {"latch, model moved by its controller", 4, false, true, false, true, modelWins},
        {"latch, slider", 4, false, false, true, false, sliderWins},
    };
    sim.setPlayState(0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        setMode(c.mode);
        env->touched = lfo->touched = c.touched;
        // An earlier case's gesture or learned controller may have latched the records, which
        // would decide the next case in place of its own flags.
        env->latched = lfo->latched = false;
        // Stage: attack, exchanged at 0.15; morph exchanged at 0.
        envRuntime->setEnvelopeStage(attack, c.modelMoves ? 0.3f : 0.15f);
        env->stageValues[attack] = 0.15;
        setSlider(*env, attackValue, c.sliderMoves ? 0.4 : 0.15);
        // A controller number of -1 on the slider means none is learned; 20 and 21 are sample
        // controllers for the stage and the morph position.
        setSlider(*env, attackCc, c.controllerLearned ? 20 : -1);
        lfo->props.setProperty(IDs::morphValue, c.modelMoves ? 0.3 : 0.0, nullptr);
        lfo->lastMorph = 0.0;
        setSlider(*lfo, CarrierParam::morph, c.sliderMoves ? 0.4 : 0.0);
        setSlider(*lfo, CarrierParam::morphCc, c.controllerLearned ? 21 : -1);
        page.scripts.clear();

        tick();

        // One side wins in each of these cases, so slider and model must end equal. In write mode
        // the slider's 0.4 is overwritten by the unmoved 0.15, and with a gesture in touch mode
        // the model's 0.3 beats 0.4.
        const double stageAfter = c.winner == modelWins ? (c.modelMoves ? 0.3 : 0.15) : 0.4;
        EXPECT_NEAR(sliderOf(*env, attackValue), stageAfter, 1e-6);
        EXPECT_NEAR(envRuntime->envAttack, stageAfter, 1e-6);
        EXPECT_EQ(scriptsWith("envAnchorsUpdated").size(), c.winner == sliderWins ? 1 : 0);

        const double morphAfter = c.winner == modelWins ? (c.modelMoves ? 0.3 : 0.0) : 0.4;
        EXPECT_NEAR(sliderOf(*lfo, CarrierParam::morph), morphAfter, 1e-6);
        EXPECT_NEAR(lfo->lastMorph, morphAfter, 1e-6);
        EXPECT_NEAR(static_cast<double>(lfo->props[IDs::morphValue]), morphAfter, 1e-9);
        EXPECT_NEAR(lfoRuntime->morphValue, morphAfter, 1e-6);
        EXPECT_EQ(scriptsWith("\\\"morphValue\\\",\\\"val\\\":0.400000").size(),
                  c.winner == sliderWins ? 1 : 0)
            << "a slider move reaches the page";
    }
}

// An envelope's attack at 0.15, in the tree as well; the page's gesture
// moves it, then the move is undone.
class CarrierStageUndo : public CarrierSync
{
protected:
    CarrierStageUndo()
    {
        sim.setPlayState(1);
        envRuntime->setEnvelopeStage(attack, 0.15f);
    }

    // The gesture writes the curve with undo and the stage to the slider.
    void moveAttackAndUndo(float attackValueMoved)
    {
        extension.undoManager.beginNewTransaction();
        auto stages = envRuntime->getEnvelopeStages();
        stages[attack] = attackValueMoved;
        // The curve is written to the tree with undo first, since that is what the undo restores;
        // the running envelope gets its stage on the next line.
        writeAnchorPoints(env->props, envelopeAnchors(stages), &extension.undoManager);
        envRuntime->setEnvelopeStage(attack, attackValueMoved);
        // The gesture lets the moved stage reach the slider in each mode tested. It is cleared
        // after the tick, so what happens after the undo cannot be put down to it.
        env->touched = true;
        tick();
        env->touched = env->latched = false;
        // A failing ASSERT returns from this helper but not from the test that called it, so the
        // caller's own checks still run.
        ASSERT_NEAR(sliderOf(*env, attackValue), attackValueMoved, 1e-6);

        extension.undoManager.undo();
        // The undo has already brought the running envelope back to 0.15 before the tick, so the
        // slider is the one side still holding the moved value.
        ASSERT_NEAR(envRuntime->envAttack, 0.15, 1e-6);
        tick();
    }
};

// In every mode the stage slider takes the stage an undo or redo gave back
// at the next tick, also where a change without a gesture stays off it; the
// change after that follows the mode again.
TEST_F(CarrierStageUndo, AStageAnUndoGaveBackReachesTheSliderInEveryMode)
{
    for (const int mode : {1, 2, 4, 5})
    {
        SCOPED_TRACE(mode);
        setMode(mode);
        moveAttackAndUndo(0.3f);
        EXPECT_NEAR(sliderOf(*env, attackValue), 0.15, 1e-6);
        EXPECT_NEAR(envRuntime->envAttack, 0.15, 1e-6);

        envRuntime->setEnvelopeStage(attack, 0.2f);
        tick();
        // The 0.2 was set with no gesture and no undo, so just read mode passes it on; in the
        // other three modes the slider stays at 0.15.
        EXPECT_NEAR(sliderOf(*env, attackValue), mode == 1 ? 0.2 : 0.15, 1e-6);
        // Runtime, slider and exchanged value are set back together, or the 0.2 left in the model
        // would count as a move in the next mode.
        envRuntime->setEnvelopeStage(attack, 0.15f);
        setSlider(*env, attackValue, 0.15);
        env->stageValues[attack] = 0.15;
    }
}

// A stage a link drives keeps to the touch rule after the undo: the stage
// read back from the tree lacks the link's offset until the link applies
// again, and that offset stays off the slider in touch mode.
TEST_F(CarrierStageUndo, AStageALinkDrivesKeepsToTheModeAfterAnUndo)
{
    // The link targets the attack stage in the envelope's own Props, which is how the tick can
    // tell that this stage is driven.
    PropertyLink link;
    link.targetProps = env->props;
    link.prop = *IDs::envStages[attack];
    extension.paramLinkManager.propertyLinks.push_back(link);
    setMode(2);
    moveAttackAndUndo(0.3f);
    // Without a link the same undo would bring the slider to 0.15 in touch mode, as the test
    // before shows. Here it keeps 0.3 while the envelope is back at 0.15.
    EXPECT_NEAR(sliderOf(*env, attackValue), 0.3, 1e-6);
    EXPECT_NEAR(envRuntime->envAttack, 0.15, 1e-6);
}

TEST_F(CarrierSync, NoteGatesHoldEnvelopesAlwaysAndLfosThatRetriggerOrGate)
{
    const struct
    {
        // The envelope follows the note with both flags off, whereas the LFO needs retrig or gate.
        // followsGate is the expected result for each row.
        bool envelope, retrig, gate, followsGate;
    } cases[] = {
        {true, false, false, true},
        {false, false, false, false},
        {false, true, false, true},
        {false, false, true, true},
    };
    listenToMidi();
    for (const auto& c : cases)
    {
        auto& carrier = c.envelope ? *env : *lfo;
        auto* state = extension.modulationEngine.findState(carrier.nodeId);
        ASSERT_NE(state, nullptr);
        state->triggerRetrig = c.retrig;
        state->triggerGate = c.gate;
        // Publishing a released gate and taking it clears what the previous case left, so a raised
        // gate below comes from this case's note.
        state->publishCarrierGate(false);
        state->takeCarrierGate();
        // The tick publishes the gate; the audio thread's next block takes it.
        sim.injectMidi({0x90, 60, 100});
        tick();
        EXPECT_EQ(state->carrierGateSet.isRaised(), c.followsGate);
        state->takeCarrierGate();
        EXPECT_EQ(state->gateHeld.get(), c.followsGate);
        // The note-off must release the gate where it was held; for the LFO that ignores notes the
        // gate was not held to begin with.
        sim.injectMidi({0x80, 60, 0});
        tick();
        state->takeCarrierGate();
        EXPECT_FALSE(state->gateHeld.get());
    }
}

TEST_F(CarrierSync, ANoteStartsAnEnvelopeAndRetriggersAnLfo)
{
    env->props.setProperty(IDs::triggerPlay, false, nullptr);
    lfo->props.setProperty(IDs::triggerRetrig, true, nullptr);
    // The runtimes are built anew after the trigger properties are set, so that they start out
    // with them. Clearing the list drops the nodes the fixture's pointers refer to, so both
    // pointers are assigned again.
    extension.modulatorNodes.clear();
    envRuntime = &addRuntime("lfo-e");
    lfoRuntime = &addRuntime("lfo-l");
    auto* envState = extension.modulationEngine.findState("lfo-e");
    auto* lfoState = extension.modulationEngine.findState("lfo-l");
    listenToMidi();
    auto& engine = extension.modulationEngine;
    engine.isPlaying = true;
    // Eight blocks move the LFO's phase away from 0; otherwise a phase of 0 after the note would
    // not show a retrigger. They also show that playback alone does not start the envelope when
    // triggerPlay is off.
    for (int block = 0; block < 8; ++block)
        engine.processModulators(512);
    ASSERT_GT(lfoState->phase.get(), 0.0);
    ASSERT_FALSE(envState->envRunning.get());

    sim.injectMidi({0x90, 64, 90});
    tick();
    // The tick just publishes the gate; this block takes it, starts the envelope and puts the
    // LFO's phase back to 0.
    engine.processModulators(512);

    EXPECT_TRUE(envState->envRunning.get());
    EXPECT_GT(envState->envPosition.get(), 0.0f);
    EXPECT_EQ(lfoState->phase.get(), 0.0) << "retriggered";
}

TEST_F(CarrierSync, LearnedControllersMoveStagesMorphAndTheSyncedDivision)
{
    listenToMidi();
    // Channel 1 matches the status byte 0xB0 injected below, whose low four bits count channels
    // from 0.
    setSlider(*env, CarrierParam::midiChannel, 1);
    setSlider(*env, attackCc, 20);
    setSlider(*env, CarrierParam::envFirstStageCc + 2 * 3, 20); // decay on the same controller
    setSlider(*lfo, CarrierParam::midiChannel, 1);
    setSlider(*lfo, CarrierParam::morphCc, 21);
    setSlider(*lfo, CarrierParam::midiCc, 22);
    // The rate's controller is set on the node as well as on the effect's slider, since the rate's
    // learned state is read from the node.
    lfo->node.setProperty(IDs::MidiCC, 22, nullptr);
    lfo->props.setProperty(IDs::mode, "SYNC", nullptr).setProperty(IDs::rate, "1/8T", nullptr);
    lfoRuntime->setModeText("SYNC");

    // A controller value is divided by 127, so 127 gives exactly 1.0. This one message moves both
    // attack and decay, yet the page gets one envelope update.
    sim.injectMidi({0xB0, 20, 127});
    sim.injectMidi({0xB0, 21, 127});
    tick();
    EXPECT_NEAR(envRuntime->envAttack, 1.0, 1e-6);
    EXPECT_NEAR(envRuntime->envDecay, 1.0, 1e-6);
    EXPECT_EQ(scriptsWith("envAnchorsUpdated").size(), 1) << "once for the envelope";
    EXPECT_EQ(scriptsWith("\\\"morphValue\\\",\\\"val\\\":1.000000").size(), 1);
    EXPECT_DOUBLE_EQ(static_cast<double>(lfo->props[IDs::morphValue]), 1.0) << "without undo";
    EXPECT_FLOAT_EQ(lfoRuntime->morphValue, 1.0f);
    tick();
    EXPECT_NEAR(sliderOf(*lfo, CarrierParam::morph), 1.0, 1e-7) << "the Morph slider follows";

    // The rate controller picks a division in the current (triplet) row:
    // 0.504 and 0.598 both pick 1/4T, 0.701 picks 1/8T.
    auto* state = extension.modulationEngine.findState("lfo-l");
    const struct
    {
        std::uint8_t value;
        const char* division;
        // Whether the page is told depends on the division picked last, not on the stored one. 76
        // picks 1/4T again and stays silent; 89 picks 1/8T, which the tree already holds, and is
        // still told because 1/4T was running.
        bool told;
    } moves[] = {{64, "1/4T", true}, {76, "1/4T", false}, {89, "1/8T", true}};
    for (const auto& move : moves)
    {
        SCOPED_TRACE(move.division);
        page.scripts.clear();
        sim.injectMidi({0xB0, 22, move.value});
        tick();
        EXPECT_NEAR(static_cast<double>(lfo->props[IDs::freeRate]), move.value / 127.0, 1e-6);
        // The engine runs at the picked division even though the stored rate stays "1/8T", so 1/4T
        // is heard while the tree still says 1/8T.
        EXPECT_NEAR(state->barsPerCycle.get(), 1.0 / SyncRateTable.at(move.division), 1e-6);
        EXPECT_EQ(lfo->props[IDs::rate].toString(), "1/8T") << "the division is not stored";
        const auto told = scriptsWith("\\\"prop\\\":\\\"rate\\\"");
        ASSERT_EQ(told.size(), move.told ? 1 : 0);
        if (move.told)
        {
            EXPECT_TRUE(told[0].contains(move.division));
        }
    }
}

TEST_F(CarrierSync, ALearnedStageControllerDrivesTheEnvelopeThroughTheTimerTick)
{
    listenToMidi();
    // Node id and stage together arm the learning; the next controller that arrives is taken for
    // that stage.
    extension.envCcLearnNodeId = "lfo-e";
    extension.envCcLearnStage = attack;
    sim.injectMidi({0xB2, 30, 0}); // controller 30, channel 3
    // The first tick stores controller 30 on the attack's controller slider. The second message,
    // now on a learned controller, moves the stage to 100 / 127, about 0.787, in the running
    // envelope and in the tree.
    extension.timerTick();
    ASSERT_EQ(sliderOf(*env, attackCc), 30);

    sim.injectMidi({0xB2, 30, 100});
    extension.timerTick();

    EXPECT_NEAR(envRuntime->envAttack, 100 / 127.0, 1e-5);
    EXPECT_NEAR(static_cast<double>(env->props[IDs::envAttack]), 100 / 127.0, 1e-5);
}
