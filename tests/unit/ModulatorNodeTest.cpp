/*
 * Builds ModulatorNode objects from a small property tree and checks what reaches three places:
 * the node's own members, the state the ModulationEngine holds for it, and the Props tree. A node
 * reads its settings and points while it is constructed, so the tests prepare Props first and call
 * makeNode() afterwards. Later changes go through the node's setters, or through Props followed by
 * an explicit reload. The curve is judged by samples copied from the state's active table, where
 * index 0 is x = 0 and index 1023 is x = 1.
 */
#include "modulation/realtime/ModulationEngine.h"
#include "modulation/modulators/ModulatorNode.h"
#include "modulation/modulators/ModulatorProps.h"
#include "modulation/modulators/EnvelopeShape.h"
#include "foundation/shared/Identifiers.h"
#include "support/StateTrees.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
const juce::String nodeId = "lfo-0123456789abcdef0123456789abcdef";

// A root with one LFO node under "Macros" and its "Props".
struct ModulatorTree : ::testing::Test
{
    ModulatorTree()
    {
        root.appendChild(macros, nullptr);
        lfo.setProperty("id", nodeId, nullptr);
        macros.appendChild(lfo, nullptr);
        lfo.appendChild(props, nullptr);
    }

    // The anchor's number is the parent's current child count, so points added to an empty parent
    // are numbered from 0 in the order of the calls, whatever their x.
    void addAnchor(juce::ValueTree parent, float x, float y, float tension = 0.5f)
    {
        parent.appendChild(state_trees::anchor(parent.getNumChildren(), x, y, tension), nullptr);
    }

    // A single point makes the curve flat, so a sample at any index gives the level and a blend of
    // snapshots can be checked as plain arithmetic.
    void addConstantSnapshot(juce::ValueTree snapshots, float level)
    {
        juce::ValueTree snapshot(IDs::Snapshot);
        juce::ValueTree point("Point");
        point.setProperty("x", 0.0, nullptr).setProperty("y", level, nullptr);
        snapshot.appendChild(point, nullptr);
        snapshots.appendChild(snapshot, nullptr);
    }

    // Has to run before makeNode(), because the node takes its mode from Props when it is built.
    void makeEnvelope() { props.setProperty(IDs::nodeMode, "ENV", nullptr); }

    // The node keeps its state in the fixture's engine and removes it on destruction, so the
    // engine must outlive it. A node held in the test body meets this, since it is destroyed
    // before the fixture.
    std::unique_ptr<ModulatorNode> makeNode()
    {
        return std::make_unique<ModulatorNode>(nodeId, root, &engine);
    }

    // Copies the table out first and then picks sample j, which must lie in 0 to 1023. If no table
    // is ready the expectation fails and the zeroed array makes the result 0.
    static float sampleAt(const ModulatorState& state, int j)
    {
        CurveSamples table{};
        EXPECT_TRUE(state.curveTable.copyActive(table));
        return table[(size_t)j];
    }

    ModulationEngine engine;
    // ValueTree objects are handles to shared data: an edit through props is seen by a node that
    // walks down from root, and what the node writes can be read back through props.
    juce::ValueTree root{IDs::Ferrulo};
    juce::ValueTree macros{IDs::Macros};
    juce::ValueTree lfo{"LFO1"};
    juce::ValueTree props = state_trees::modulatorProps(false, {});
};
} // namespace

TEST_F(ModulatorTree, PropsWithoutRateSettingsGiveOneSyncedCyclePerBar)
{
    addAnchor(props, 0.0f, 0.0f);
    addAnchor(props, 1.0f, 1.0f);
    const auto node = makeNode();

    ASSERT_NE(node->state, nullptr);
    EXPECT_TRUE(node->synced);
    EXPECT_TRUE(node->state->synced);
    EXPECT_FLOAT_EQ(node->cyclesPerBar, 1.0f);
    EXPECT_DOUBLE_EQ(node->state->barsPerCycle, 1.0);
    // 0.9375 is also what setFreeRate(0.5) gives, so an absent free rate counts as 0.5. It is
    // worked out although the node is synced.
    EXPECT_DOUBLE_EQ(node->rateHz, 0.9375);
    EXPECT_DOUBLE_EQ(node->state->rateHz, 0.9375);
    EXPECT_FALSE(node->isEnvelope);
    EXPECT_TRUE(node->state->curveTable.isReady());
    EXPECT_FLOAT_EQ(sampleAt(*node->state, 1023), 1.0f);
}

TEST_F(ModulatorTree, SettingsAreReadFromPropsEvenWhenStoredAsText)
{
    props.setProperty(IDs::mode, "FREE", nullptr)
        .setProperty(IDs::rate, "1/4D", nullptr)
        .setProperty(IDs::freeRate, "0.8", nullptr)
        .setProperty(IDs::triggerPlay, "0", nullptr)
        .setProperty(IDs::triggerRetrig, "1", nullptr)
        .setProperty(IDs::triggerGate, "true", nullptr)
        .setProperty(IDs::oneshot, "1", nullptr)
        .setProperty(IDs::envLength, "4.5", nullptr)
        .setProperty(IDs::triggerMidiNoteLow, "36", nullptr)
        .setProperty(IDs::triggerMidiNoteHigh, "48", nullptr)
        .setProperty(IDs::morphValue, "0.25", nullptr);
    const auto node = makeNode();

    EXPECT_FALSE(node->state->synced);
    // This and the 0.9375 expected for 0.5 both fit 15 times the fourth power of the setting: 0.8
    // gives 0.4096 * 15 = 6.144.
    EXPECT_NEAR(node->state->rateHz, 6.144, 1e-9);
    // A dotted quarter lasts 3/8 of a bar, which makes 8/3 cycles per bar. The division is still
    // read in FREE mode.
    EXPECT_FLOAT_EQ(node->cyclesPerBar, 8.0f / 3.0f);
    // 8/3 has no exact float, so its inverse is compared with a tolerance.
    EXPECT_NEAR(node->state->barsPerCycle, 3.0 / 8.0, 1e-7);
    EXPECT_FALSE(node->state->triggerPlay);
    EXPECT_TRUE(node->state->triggerRetrig);
    EXPECT_TRUE(node->state->triggerGate);
    EXPECT_TRUE(node->state->oneshot);
    EXPECT_FLOAT_EQ(node->state->envDuration, 4.5f);
    EXPECT_EQ(node->noteLow, 36);
    EXPECT_EQ(node->noteHigh, 48);
    EXPECT_FLOAT_EQ(node->morphValue, 0.25f);
    EXPECT_FALSE(node->state->curveTable.isReady()); // no points, no table
}

TEST_F(ModulatorTree, MissingPropsLeaveTheMemberDefaultsAndNoTable)
{
    lfo.removeChild(props, nullptr);
    const auto node = makeNode();
    ASSERT_NE(node->state, nullptr);
    EXPECT_TRUE(node->triggerPlay && node->triggerRetrig && node->triggerGate);
    // 1.0 is the member's initial value. A Props without a free rate would have given 0.9375, so
    // this tells the two cases apart.
    EXPECT_DOUBLE_EQ(node->rateHz, 1.0);
    EXPECT_TRUE(node->synced);
    EXPECT_FALSE(node->state->triggerRetrig); // the state keeps its own
    EXPECT_FALSE(node->state->curveTable.isReady());
}

TEST_F(ModulatorTree, EnvelopeWithFourPointsKeepsAndWritesTheDefaultStages)
{
    makeEnvelope();
    for (float x : {0.0f, 0.2f, 0.4f, 0.8f})
        addAnchor(props, x, 0.5f);
    const auto node = makeNode();

    const auto stages = node->getEnvelopeStages();
    // The order is delay, attack, hold, decay, sustain, release. Sustain is a level; the other
    // five are lengths along x.
    const EnvelopeStages expected{0.0f, 0.15f, 0.15f, 0.25f, 0.6f, 0.45f};
    EXPECT_EQ(stages, expected);
    EXPECT_FLOAT_EQ((float)(double)props[IDs::envAttack], 0.15f);
    EXPECT_FLOAT_EQ((float)(double)props[IDs::envSustain], 0.6f);
    EXPECT_FLOAT_EQ((float)(double)props[IDs::envRelease], 0.45f);
    // These initial values agree with the default stages: 0 + 0.15 + 0.15 + 0.25 = 0.55, and the
    // release of 0.45 ends at 1.0.
    EXPECT_FLOAT_EQ(node->state->sustainX, 0.55f); // fewer than five points: initial values
    EXPECT_FLOAT_EQ(node->state->endX, 1.0f);
    EXPECT_TRUE(node->state->isEnvelope);
}

TEST_F(ModulatorTree, EnvelopeStagesComeFromItsFivePoints)
{
    makeEnvelope();
    props.setProperty(IDs::envLength, 3.0, nullptr);
    // Each length is the distance between neighbouring points: attack 0.3 - 0.1, hold 0.4 - 0.3,
    // decay 0.7 - 0.4, release 1.5 - 0.7. The delay is the first x, and the sustain is the y of
    // the fourth point. The last point may lie beyond x = 1.
    const float xs[] = {0.1f, 0.3f, 0.4f, 0.7f, 1.5f};
    for (int i = 0; i < 5; ++i)
        addAnchor(props, xs[i], i == 3 ? 0.4f : (i == 1 || i == 2 ? 1.0f : 0.0f));
    const auto node = makeNode();

    EXPECT_NEAR(node->envDelay, 0.1f, 1e-6f);
    EXPECT_NEAR(node->envAttack, 0.2f, 1e-6f);
    EXPECT_NEAR(node->envHold, 0.1f, 1e-6f);
    EXPECT_NEAR(node->envDecay, 0.3f, 1e-6f);
    EXPECT_FLOAT_EQ(node->envSustain, 0.4f);
    EXPECT_NEAR(node->envRelease, 0.8f, 1e-6f);
    EXPECT_NEAR((double)props[IDs::envRelease], 0.8, 1e-6);
    EXPECT_FLOAT_EQ(node->state->sustainX, 0.7f);
    EXPECT_FLOAT_EQ(node->state->endX, 1.5f);
    // The duration comes from envLength alone and is not scaled by the last point's x of 1.5.
    EXPECT_FLOAT_EQ(node->state->envDuration, 3.0f);
}

// With no points at all not even the default stages are written, unlike the envelope with four
// points.
TEST_F(ModulatorTree, EnvelopeWithoutPointsBuildsAndWritesNothing)
{
    makeEnvelope();
    const auto node = makeNode();
    EXPECT_FALSE(node->state->curveTable.isReady());
    EXPECT_FALSE(props.hasProperty(IDs::envAttack));
}

TEST_F(ModulatorTree, SettingAStageRebuildsPointsTableAndProps)
{
    makeEnvelope();
    addAnchor(props, 0.0f, 0.0f);
    const auto node = makeNode();
    // Holds the index of the active table, not a count of flips. One rebuild has to change it.
    const int flipsBefore = node->state->curveTable.getActiveTable();

    // One point is too few to give stages, so the defaults apply with the new attack. The five
    // points are then laid out by adding up the lengths: 0, 0.35, 0.5, 0.75 and 1.2.
    node->setEnvelopeStage(1, 0.35f); // attack
    ASSERT_EQ(node->anchors.size(), 5u);
    EXPECT_NEAR(node->anchors[1].x, 0.35f, 1e-6f);
    EXPECT_NEAR(node->anchors[3].x, 0.75f, 1e-6f);
    EXPECT_NEAR(node->state->sustainX, 0.75f, 1e-6f);
    EXPECT_NEAR(node->state->endX, 1.2f, 1e-6f);
    EXPECT_NEAR((double)props[IDs::envAttack], 0.35, 1e-6);
    EXPECT_NE(node->state->curveTable.getActiveTable(), flipsBefore);
    // The release falls in a straight line from 0.6 at x = 0.75 to 0 at x = 1.2. At x = 1 there is
    // 0.2 of its 0.45 left, which gives about 0.267.
    EXPECT_NEAR(sampleAt(*node->state, 1023), 0.6f * 0.2f / 0.45f,
                1e-4f); // x = 1 lies in the release
    // 0.35 * 1023 rounds to index 358, just short of the peak, hence the wider tolerance.
    EXPECT_NEAR(sampleAt(*node->state, (int)std::lround(0.35 * 1023)), 1.0f, 0.01f);

    struct Case
    {
        int stage;
        float value;
        float stored;
    };
    // The sustain is limited to 1, a negative length becomes 0 and so does NaN. A length has no
    // upper limit of 1: the release of 2.5 is kept.
    const Case cases[] = {{4, 1.7f, 1.0f}, {2, -0.3f, 0.0f}, {0, NAN, 0.0f}, {5, 2.5f, 2.5f}};
    for (const auto& c : cases)
    {
        node->setEnvelopeStage(c.stage, c.value);
        EXPECT_FLOAT_EQ(node->getEnvelopeStages()[(size_t)c.stage], c.stored)
            << "stage " << c.stage;
    }

    const auto before = node->getEnvelopeStages();
    const int activeBefore = node->state->curveTable.getActiveTable();
    // Valid stage numbers run from 0 to 5; others leave the stages as they are.
    node->setEnvelopeStage(6, 0.5f);
    node->setEnvelopeStage(-1, 0.5f);
    EXPECT_EQ(node->getEnvelopeStages(), before);
    EXPECT_EQ(node->state->curveTable.getActiveTable(), activeBefore);
}

// A stage set on the native side, or one a property link modulates, leaves
// the curve in Props as the node runs it, however its points were numbered
// (here from 1), so that a node made from the tree runs the same stages
// whether or not a page echoed the curve.
TEST_F(ModulatorTree, ASetOrModulatedStageLeavesItsCurveInProps)
{
    makeEnvelope();
    props = state_trees::modulatorProps(
        true, {}, {{0.1, 0.0}, {0.3, 1.0}, {0.5, 1.0}, {0.7, 0.6}, {1.0, 0.0}}, 1);
    // props now refers to a new tree while the LFO still holds the old one, so the child has to be
    // swapped before the node is built.
    lfo.removeAllChildren(nullptr);
    lfo.appendChild(props, nullptr);
    const auto node = makeNode();
    // Turns the points into arrays that compare exactly with ==, tension included.
    const auto coordinates = [](const std::vector<CurveAnchor>& points)
    {
        std::vector<std::array<float, 3>> all;
        for (const auto& p : points)
            all.push_back({p.x, p.y, p.tension});
        return all;
    };
    const auto userCurve = coordinates(readAnchorPoints(props));
    // Nodes made from a copy carry the same id. In the main engine they would take over the state
    // of the node under test and remove it when destroyed, so they get an engine of their own.
    ModulationEngine spare;

    // The stages start as 0.1, 0.2, 0.2, 0.2, 0.6 and 0.3. An attack of 0.45 keeps the first point
    // at 0.1 and moves the later ones to 0.55, 0.75, 0.95 and 1.25.
    node->setModulatedEnvelopeStage(1, 0.45f);
    EXPECT_NEAR((double)props[IDs::envAttack], 0.45, 1e-6);
    EXPECT_NE(coordinates(readAnchorPoints(props)), userCurve);
    EXPECT_EQ(coordinates(readAnchorPoints(props)), coordinates(node->anchors));
    // The tree is copied because building an envelope node writes its stages to Props, which would
    // disturb the tree being compared.
    EXPECT_EQ(ModulatorNode(nodeId, root.createCopy(), &spare).getEnvelopeStages(),
              node->getEnvelopeStages());

    node->setEnvelopeStage(1, 0.3f);
    EXPECT_NEAR(node->envAttack, 0.3f, 1e-6f);
    EXPECT_EQ(coordinates(readAnchorPoints(props)), coordinates(node->anchors));
    // The five points are now numbered from 0, with none of the old numbering left beside them.
    EXPECT_EQ(state_trees::typesOf(props),
              juce::StringArray({"Anchor0", "Anchor1", "Anchor2", "Anchor3", "Anchor4"}));

    const ModulatorNode fromTree(nodeId, root.createCopy(), &spare);
    EXPECT_EQ(fromTree.getEnvelopeStages(), node->getEnvelopeStages());
    EXPECT_EQ((double)props[IDs::envAttack], (double)node->envAttack);
}

// A link moving one stage back and forth, the page echoing each curve:
// the other stages and the points stay as they were to the last digit, so
// the stage set back gives back the envelope a restore or an undo reads.
TEST_F(ModulatorTree, AStageMovedAndEchoedLeavesTheOtherStagesAsTheyWere)
{
    makeEnvelope();
    for (const auto& [x, y] :
         {std::pair{0.0f, 0.0f}, {0.15f, 1.0f}, {0.3f, 1.0f}, {0.55f, 0.6f}, {1.0f, 0.0f}})
        addAnchor(props, x, y);
    const auto node = makeNode();
    const auto stages = node->getEnvelopeStages();
    const auto points = node->anchors;

    // The last value is the original attack, so the round trip must end where it began.
    for (const float attack : {0.4000001f, 0.1234567f, 0.87654f, stages[1]})
    {
        node->setModulatedEnvelopeStage(1, attack);
        // The echoed x values are rounded float sums. Taking the stages from them again by
        // subtraction could shift the last digits a little on each pass, which the exact
        // comparisons below would show.
        node->setCurve(node->anchors, nullptr); // the page's echo
    }
    EXPECT_EQ(node->getEnvelopeStages(), stages);
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ(node->anchors[i].x, points[i].x) << "point " << i;
    EXPECT_EQ((double)props[IDs::envRelease], (double)stages[5]);
}

// Stage values given back on their own (an undo, a move made in REAPER put
// back over it): the curve follows any stage that moved, however little,
// and is left alone where the points already hold them. (A decay moved by
// 0.0001 left the points, and the envelope reading them, at the old one.)
TEST_F(ModulatorTree, TheCurveFollowsAStageGivenBackHoweverLittleItMoved)
{
    makeEnvelope();
    for (const auto& [x, y] :
         {std::pair{0.0f, 0.0f}, {0.15f, 1.0f}, {0.3f, 1.0f}, {0.73f, 0.6f}, {1.18f, 0.0f}})
        addAnchor(props, x, y);
    const auto node = makeNode();
    // The property exists only because building the node wrote its stages; the points give a decay
    // of 0.73 - 0.3 = 0.43.
    const double decay = props[IDs::envDecay];

    const struct
    {
        const char* what;
        double decay;
        bool follows;
    } cases[] = {
        {"the points hold it", decay, false},
        {"moved by 0.0001", decay - 0.0001, true},
        {"moved by 0.2", decay + 0.2, true},
    };
    // The cases build on each other: each starts from the points the previous one left, while its
    // decay is measured from the original 0.43. The result tells whether the points had to be
    // changed.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        props.setProperty(IDs::envDecay, c.decay, nullptr);
        EXPECT_EQ(curveFollowsEnvelopeStages(props), c.follows);
        const auto held = envelopeStagesFromAnchors(readAnchorPoints(props));
        EXPECT_NEAR(held[3], c.decay, 1e-6) << "the decay the points hold";
        EXPECT_NEAR(held[4], 0.6, 1e-6) << "the sustain stays";
    }
}

TEST_F(ModulatorTree, NoteRangeEndsAreLimitedAndKeptInOrder)
{
    props.setProperty(IDs::triggerMidiNoteLow, 60, nullptr);
    const auto node = makeNode();
    juce::UndoManager undo;

    // The low end is at 60, so a high end of 40 pulls it down rather than being refused.
    node->setTriggerNoteRange("high", 40, &undo);
    EXPECT_EQ(node->noteLow, 40);
    EXPECT_EQ(node->noteHigh, 40);
    EXPECT_EQ((int)props[IDs::triggerMidiNoteLow], 40);
    EXPECT_EQ((int)props[IDs::triggerMidiNoteHigh], 40);

    // 200 is limited to 127 first, and then pushes the high end up from 40.
    node->setTriggerNoteRange("low", 200, &undo);
    EXPECT_EQ(node->noteLow, 127);
    EXPECT_EQ(node->noteHigh, 127);

    // Without a new transaction the undo below would take back the earlier range changes too, not
    // just the last one.
    undo.beginNewTransaction();
    // This therefore sets the high end: -5 becomes 0, and the low end comes down from 127 with it.
    node->setTriggerNoteRange("LOW", -5, &undo); // only "low" exactly sets the low end
    EXPECT_EQ(node->noteLow, 0);
    EXPECT_EQ(node->noteHigh, 0);

    undo.undo();
    EXPECT_EQ((int)props[IDs::triggerMidiNoteHigh], 127);
}

TEST_F(ModulatorTree, ASecondNodeForTheSameIdTakesOverTheRunningState)
{
    addAnchor(props, 0.0f, 0.25f);
    engine.registerState("lfo-other");
    const auto first = makeNode();
    // A phase that a newly made state would not have, to show that the second node did not reset
    // it.
    first->state->phase = 0.6;
    const int active = first->state->curveTable.getActiveTable();

    props.removeAllChildren(nullptr); // the second node builds no table of its own
    const auto second = makeNode();
    EXPECT_EQ(second->state, first->state);
    EXPECT_EQ(engine.getNumStates(), 2);
    EXPECT_DOUBLE_EQ(second->state->phase, 0.6);
    EXPECT_EQ(second->state->curveTable.getActiveTable(), active);
    EXPECT_TRUE(second->state->curveTable.isReady());
}

TEST_F(ModulatorTree, DestroyingANodeRemovesOnlyItsState)
{
    // States on both sides of the node's own show that removal closes the gap and keeps the order:
    // "lfo-after" moves from index 2 to 1.
    engine.registerState("lfo-before");
    auto node = makeNode();
    engine.registerState("lfo-after");
    ASSERT_EQ(engine.getNumStates(), 3);

    node.reset();
    ASSERT_EQ(engine.getNumStates(), 2);
    EXPECT_STREQ(engine.getState(0)->id, "lfo-before");
    EXPECT_STREQ(engine.getState(1)->id, "lfo-after");
}

TEST_F(ModulatorTree, RateAndModeUpdatesReachNodeAndState)
{
    const auto node = makeNode();
    node->setModeText("free");
    EXPECT_FALSE(node->synced);
    EXPECT_FALSE(node->state->synced);
    node->setModeText("sYnC");
    EXPECT_TRUE(node->state->synced);

    // The free rate reaches the state even though the mode is back to sync.
    node->setFreeRate(0.5);
    EXPECT_DOUBLE_EQ(node->state->rateHz, 0.9375);
    node->setSyncDivision("1/16");
    EXPECT_FLOAT_EQ(node->cyclesPerBar, 16.0f);
    EXPECT_DOUBLE_EQ(node->state->barsPerCycle, 1.0 / 16.0);
    // An unknown division falls back to one cycle per bar instead of keeping the previous 1/16.
    node->setSyncDivision("nonsense");
    EXPECT_DOUBLE_EQ(node->state->barsPerCycle, 1.0);

    node->setOneshot(true);
    EXPECT_TRUE(node->state->oneshot);
}

TEST_F(ModulatorTree, MorphBlendsSnapshotsWhileTheAnchorsAreHidden)
{
    addAnchor(props, 0.0f, 0.9f);
    props.setProperty(IDs::morphValue, 0.75, nullptr);
    props.setProperty(IDs::showAnchors, false, nullptr);
    juce::ValueTree snapshots(IDs::MorphSnapshots);
    for (float level : {0.1f, 0.3f, 0.5f})
        addConstantSnapshot(snapshots, level);
    props.appendChild(snapshots, nullptr);

    const auto node = makeNode();
    ASSERT_EQ(node->snapshotTables.size(), 3u);
    // Three snapshots sit at morph values 0, 0.5 and 1. 0.75 * 2 = 1.5 lies halfway between 0.3
    // and 0.5, hence 0.4.
    EXPECT_NEAR(sampleAt(*node->state, 500), 0.4f, 1e-6f); // midpoint of snapshots 1 and 2

    // The upper end gives the last snapshot alone, with no neighbour after it to blend with.
    node->setMorphValue(1.0f);
    EXPECT_FLOAT_EQ(sampleAt(*node->state, 500), 0.5f);

    // A curve sent while the blend is shown is kept, not heard.
    node->setCurve({{0.0f, 0.6f, 0.5f}}, nullptr);
    EXPECT_FLOAT_EQ(sampleAt(*node->state, 500), 0.5f);

    node->setAnchorsShown(true);
    EXPECT_FLOAT_EQ(sampleAt(*node->state, 500), 0.6f);
    // While the anchors are shown the new morph value is only stored. It is heard once they are
    // hidden again, as the first snapshot's 0.1.
    node->setMorphValue(0.0f);
    EXPECT_FLOAT_EQ(sampleAt(*node->state, 500), 0.6f);

    node->setAnchorsShown(false);
    EXPECT_FLOAT_EQ(sampleAt(*node->state, 500), 0.1f);
}

// The curve heard follows from Props, not from the order of the edits: the
// points drawn after the snapshots were saved (anchors shown, as a new node
// has them), or the points again once the snapshots are down to one.
TEST_F(ModulatorTree, TheCurveHeardIsTheOneAReadOfPropsGives)
{
    addAnchor(props, 0.0f, 0.9f);
    const auto node = makeNode();
    juce::ValueTree snapshots(IDs::MorphSnapshots);
    for (float level : {0.1f, 0.3f})
        addConstantSnapshot(snapshots, level);
    props.appendChild(snapshots, nullptr);
    node->loadMorphSnapshots();
    node->setCurve({{0.0f, 0.6f, 0.5f}}, nullptr);
    EXPECT_FLOAT_EQ(sampleAt(*node->state, 500), 0.6f);

    props.setProperty(IDs::showAnchors, false, nullptr);
    node->reloadSettings();
    // No morph value was set, and the blend stands at the first snapshot.
    EXPECT_FLOAT_EQ(sampleAt(*node->state, 500), 0.1f);

    snapshots.removeChild(1, nullptr);
    node->loadMorphSnapshots();
    EXPECT_TRUE(node->snapshotTables.empty());
    // 0.9 is the point in Props. The 0.6 given to setCurve() was never written there, so the
    // reread drops it.
    EXPECT_FLOAT_EQ(sampleAt(*node->state, 500), 0.9f);
}

TEST_F(ModulatorTree, OneSnapshotLeavesTheAnchorTableInForce)
{
    addAnchor(props, 0.0f, 0.9f);
    juce::ValueTree snapshots(IDs::MorphSnapshots);
    addConstantSnapshot(snapshots, 0.2f);
    props.appendChild(snapshots, nullptr);

    const auto node = makeNode();
    EXPECT_TRUE(node->snapshotTables.empty());
    // With fewer than two snapshots there is nothing to blend, and the call must leave the anchor
    // table as it is.
    node->morphTables();
    EXPECT_FLOAT_EQ(sampleAt(*node->state, 10), 0.9f);
}

TEST_F(ModulatorTree, TwoBuildsInARowFlipTwice)
{
    addAnchor(props, 0.0f, 0.2f);
    const auto node = makeNode();
    const int active = node->state->curveTable.getActiveTable();

    // Assigning the points does not touch the table; buildCurveTable() does. Each build changes
    // the active index, so two bring it back while the samples are those of the second.
    node->anchors = {{0.0f, 0.3f, 0.5f}};
    node->buildCurveTable();
    node->anchors = {{0.0f, 0.7f, 0.5f}};
    node->buildCurveTable();
    EXPECT_EQ(node->state->curveTable.getActiveTable(), active);
    EXPECT_FLOAT_EQ(sampleAt(*node->state, 300), 0.7f);
}

TEST_F(ModulatorTree, CurveFromAnUnvalidatedPatchGivesAFiniteTable)
{
    addAnchor(props, 0.9f, 2.0f);
    addAnchor(props, 0.1f, -1.0f, 0.0f);
    juce::ValueTree broken("Anchor9");
    broken.setProperty("x", "nan", nullptr).setProperty("y", "inf", nullptr);
    props.appendChild(broken, nullptr);
    addAnchor(props, 0.5f, 0.5f, 7.0f);

    const auto node = makeNode();
    CurveSamples table{};
    // Stops here on failure, because the zeroed array would pass the range checks below without
    // any table.
    ASSERT_TRUE(node->state->curveTable.copyActive(table));
    for (float v : table)
    {
        ASSERT_TRUE(std::isfinite(v));
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
    // The points are ordered by x and their y limited to 0 to 1. The leftmost, at 0.1 with y = -1,
    // holds 0 down to the start, and the one at 0.9 with y = 2 holds 1 up to the end.
    EXPECT_FLOAT_EQ(table[0], 0.0f);
    EXPECT_FLOAT_EQ(table[1023], 1.0f);
}
