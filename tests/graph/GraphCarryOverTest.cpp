// What a rebuild does to modulation that a removed link leaves behind in a
// knob or in an LFO or envelope property.

#include "GraphChecks.h"
#include "GraphFixture.h"

#include "foundation/host/ReaperApi.h"
#include "foundation/shared/Identifiers.h"

#include <cmath>

class GraphCarryOver : public GraphFixture
{
};

TEST_F(GraphCarryOver, AKnobThatLostItsLastLinkGetsItsBaseWrittenAndSentToThePage)
{
    auto macro = addMacro(1);
    auto lastLink = addKnob(1, 0, 0, 0.2);
    auto stillLinked = addKnob(2, 0, 1, 0.4);
    auto entry = addEntry(macro, lastLink);
    addEntry(macro, stillLinked);
    auto second = addEntry(addMacro(2), stillLinked);
    ASSERT_TRUE(rebuild());

    auto& lone = *nodeOf(lastLink);
    lone.pendingBase = 0.35; // the base the timer side handed over last
    lone.offset = 0.3;
    lone.lastWritten = 0.65;
    auto& kept = *nodeOf(stillLinked);
    kept.offset = 0.2;
    kept.lastBase = 0.4;
    kept.lastWritten = 0.6;

    macro.removeChild(entry, nullptr);
    second.getParent().removeChild(second, nullptr);
    graph.needsRebuild = true;
    ASSERT_TRUE(rebuild());
    expectConsistentGraph(graph);

    EXPECT_EQ(lone.linkCount, 0);
    EXPECT_TRUE(lone.pendingBaseSet.isRaised()) << "the next audio pass writes the bare base";
    EXPECT_DOUBLE_EQ(lone.pendingBase, 0.35);
    ASSERT_EQ(graph.valuePushes.size(), 1u);
    EXPECT_EQ(graph.valuePushes[0].id, idOf(lastLink));
    EXPECT_DOUBLE_EQ(graph.valuePushes[0].value, 0.35);
    EXPECT_DOUBLE_EQ(graph.valuePushes[0].modulated, -1.0);
    EXPECT_TRUE(graph.valuePushes[0].text.isEmpty());

    EXPECT_EQ(kept.linkCount, 1);
    EXPECT_FALSE(kept.pendingBaseSet.isRaised());
    EXPECT_DOUBLE_EQ(kept.offset, 0.2);
    EXPECT_DOUBLE_EQ(kept.lastBase, 0.4);
    EXPECT_DOUBLE_EQ(kept.lastWritten, 0.6);
}

// A knob without links that goes leaves its destination alone, unless the
// base its tree went with is not what it wrote last: an undo gave that base
// back before the rebuild that takes the knob away (its value's step and its
// add undone in a row), and the audio pass never had it to write. A
// destination set by someone else since the knob's last write stays as set.
TEST_F(GraphCarryOver, ARemovedKnobWithoutLinksWritesABaseItNeverHadWritten)
{
    const struct
    {
        const char* what;
        double base, written, destination, after;
    } cases[] = {
        {"its base given back", 0.3, 0.23, 0.23, 0.3},
        {"its base written last", 0.23, 0.23, 0.23, 0.23},
        {"the destination set since", 0.3, 0.23, 0.6, 0.6},
    };
    int param = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto knob = addKnob(param + 1, 0, param, c.base);
        ASSERT_TRUE(rebuild());
        auto& node = *nodeOf(knob);
        node.lastWritten = c.written;
        ReaperApi::TrackFX_SetParamNormalized(synthTrack, 0, param, c.destination);

        removeNode(knob);
        ASSERT_TRUE(rebuild());
        EXPECT_NEAR(ReaperApi::TrackFX_GetParamNormalized(synthTrack, 0, param), c.after, 1e-6);
        ++param;
    }
}

// A modulated knob that goes and another that comes in the same rebuild
// (undos in a row before a tick: a knob's add undone, then a clear that took
// an older knob) can share their tree's type, as a knob added takes the first
// free number. The one that came carries nothing of the one that went: with
// the other's offset, the audio pass would take its destination less that
// offset for a base set in REAPER.
TEST_F(GraphCarryOver, AKnobThatComesAsAnotherOfItsTypeGoesTakesNoneOfItsState)
{
    auto going = addKnob(1, 0, 0, 0.2);
    auto macro = addMacro(1);
    auto entry = addEntry(macro, going);
    ASSERT_TRUE(rebuild());
    auto& gone = *nodeOf(going);
    gone.offset = 0.24;
    gone.lastBase = 0.2;
    gone.lastWritten = 0.44;

    macro.removeChild(entry, nullptr);
    removeNode(going);
    auto coming = addKnob(1, 0, 1, 0.92);
    ASSERT_EQ(coming.getType(), going.getType());
    addEntry(addMacro(2), coming);
    ASSERT_TRUE(rebuild());
    expectConsistentGraph(graph);

    auto& came = *nodeOf(coming);
    EXPECT_EQ(came.linkCount, 1);
    EXPECT_DOUBLE_EQ(came.offset, 0.0);
    EXPECT_DOUBLE_EQ(came.lastBase, ModulationNode::notYet);
    EXPECT_DOUBLE_EQ(came.lastWritten, ModulationNode::notYet);
    EXPECT_DOUBLE_EQ(came.pendingBase, 0.92);
}

namespace
{
struct DroppedPropertyCase
{
    const char* prop;
    double propValue;     // what the Props tree holds when the link goes
    double appliedOffset; // what the link had put in
    double expectedValue; // the property afterwards
    bool expectPush;      // an LfoPropPush with the tree value
    double expectedRateHz;
};

const DroppedPropertyCase droppedCases[] = {
    {"freeRate", 0.5, 0.3, 0.5, true, 15.0 * std::pow(0.5, 4)},
    {"freeRate", 0.5, 0.00005, 0.5, true, 15.0 * std::pow(0.5, 4)}, // the last link: however small
    {"morphValue", 0.4, 0.2, 0.4, true, 99.0},
    {"envAttack", 0.35, 0.2, 0.15, false, 99.0},
    {"envSustain", 0.1, 0.3, 0.0, false, 99.0},       // clamped to 0..1
    {"envDecay", 0.35, -0.0001, 0.3501, false, 99.0}, // the last link: however small
};
} // namespace

TEST_F(GraphCarryOver, ADroppedPropertyLinkTakesItsModulationOutOfTheProperty)
{
    for (const auto& c : droppedCases)
    {
        SCOPED_TRACE(juce::String(c.prop) + " offset " + juce::String(c.appliedOffset));
        auto source = addMacro(1);
        auto target = addLfo(1, juce::String(c.prop).startsWith("env"));
        auto entry = addEntry(source, target);
        entry.setProperty(IDs::destProp, c.prop, nullptr);
        ASSERT_TRUE(rebuild());
        ASSERT_EQ(graph.propertyLinks.size(), 1u);

        auto props = target.getChildWithName(IDs::Props);
        props.setProperty(c.prop, c.propValue, nullptr);
        graph.propertyLinks[0].appliedOffset = c.appliedOffset;
        auto* state = nodeOf(target)->modulatorState.get();
        state->rateHz = 99.0;
        graph.lfoPropPushes.clear();

        source.removeChild(entry, nullptr);
        graph.needsRebuild = true;
        ASSERT_TRUE(rebuild());

        EXPECT_TRUE(graph.propertyLinks.empty());
        // A stage goes back in the form the running envelope holds it in, a
        // 32-bit float.
        EXPECT_NEAR((double)props[c.prop], c.expectedValue, 1e-7);
        EXPECT_NEAR(state->rateHz, c.expectedRateHz, 1e-9);
        ASSERT_EQ(graph.lfoPropPushes.size(), c.expectPush ? 1u : 0u);
        if (c.expectPush)
        {
            EXPECT_EQ(graph.lfoPropPushes[0].nodeId, idOf(target));
            EXPECT_EQ(graph.lfoPropPushes[0].prop, c.prop);
            EXPECT_DOUBLE_EQ(graph.lfoPropPushes[0].value, c.propValue);
            EXPECT_FALSE(graph.lfoPropPushes[0].isText);
        }

        removeNode(source);
        removeNode(target);
        ASSERT_TRUE(rebuild());
        ASSERT_EQ(graph.nodes.size(), 0);
    }
}

TEST_F(GraphCarryOver, AKeptPropertyLinkKeepsItsOffsetAndIsAppliedAgain)
{
    auto source = addMacro(1);
    auto target = addLfo(1, true);
    addEntry(source, target).setProperty(IDs::destProp, "envHold", nullptr);
    ASSERT_TRUE(rebuild());
    graph.propertyLinks[0].appliedOffset = 0.2;
    graph.propertyLinks[0].lastApplied = 0.45;
    target.getChildWithName(IDs::Props).setProperty(IDs::envHold, 0.45, nullptr);

    addKnob(1, 0, 0); // anything that asks for a rebuild
    ASSERT_TRUE(rebuild());
    ASSERT_EQ(graph.propertyLinks.size(), 1u);
    EXPECT_DOUBLE_EQ(graph.propertyLinks[0].appliedOffset, 0.2);
    EXPECT_DOUBLE_EQ(graph.propertyLinks[0].lastApplied, PropertyLink::applyAgain);
    EXPECT_DOUBLE_EQ((double)target.getChildWithName(IDs::Props)[IDs::envHold], 0.45);
}

// The state of an LFO that the same rebuild deletes is not touched: the
// kept link's state pointer would lead to freed memory.
TEST_F(GraphCarryOver, ALinkToARemovedLfoLeavesItsGoneStateAlone)
{
    auto source = addMacro(1);
    auto target = addLfo(1);
    addEntry(source, target);
    ASSERT_TRUE(rebuild());
    graph.propertyLinks[0].appliedOffset = 0.3;

    removeNode(target);
    ASSERT_TRUE(rebuild());
    EXPECT_TRUE(graph.propertyLinks.empty());
    EXPECT_EQ(engine.findState(idOf(target)), nullptr);
    ASSERT_EQ(graph.lfoPropPushes.size(), 1u);
    EXPECT_EQ(graph.lfoPropPushes[0].nodeId, idOf(target));
}
