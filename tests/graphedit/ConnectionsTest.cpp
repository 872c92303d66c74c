// Connecting links to targets: an existing link gains an entry toward
// another target, or a source gets a new link to a target; with the undo
// steps, the refreshes and what one undo gives back.

#include "GraphEditFixture.h"

#include "editing/graph/Connections.h"
#include "editing/graph/NodeOverlaps.h"
#include "support/StateTrees.h"

#include <functional>
#include <optional>

namespace
{
using Operation = void (*)(GraphEditContext&, const juce::var&);
} // namespace

TEST(HandleToDestProp, MapsTheLfoAndEnvelopeHandlesExactly)
{
    const struct
    {
        const char* handle;
        const char* property; // nullptr: none
    } cases[] = {
        {"env-delay", "envDelay"},
        {"env-attack", "envAttack"},
        {"env-hold", "envHold"},
        {"env-decay", "envDecay"},
        {"env-sustain", "envSustain"},
        {"env-release", "envRelease"},
        {"morph", "morphValue"},
        {"input", "freeRate"},
        {"", nullptr},
        {"output", nullptr},
        {"Input", nullptr},
        {"morph ", nullptr},
    };
    for (const auto& c : cases)
    {
        const auto property = handleToDestProp(c.handle);
        if (c.property == nullptr)
        {
            EXPECT_FALSE(property.has_value()) << c.handle;
        }
        else
        {
            ASSERT_TRUE(property.has_value()) << c.handle;
            EXPECT_EQ(property->toString(), c.property);
        }
    }
}

// Sources: macro 1 ("sunset") and macro 2, LFOs 1 and 2 at (600, 400) and
// (1400, 400). Targets: knob A ("Param1") at (600, 400), knob K
// ("Param2"). Links: "control-free" (unassigned, at the top level),
// "control-morph" (macro 1 to LFO 1's morph), "control-plain" (macro 1 to
// knob A) and "control-mk" (macro 1 to macro 2, then to knob K).
class Connections : public GraphEdit
{
public:
    Connections()
    {
        macro1 = addMacro("macro-1", "Macro1");
        macro1.setProperty(IDs::theme, "sunset", nullptr);
        macro2 = addMacro("macro-2", "Macro2", 0, 800);
        lfo1 = addLfo("lfo-1", "LFO1", 600, 400);
        lfo2 = addLfo("lfo-2", "LFO2", 1400, 400, true);
        knobA = addKnob("knob-a", "Param1", 600, 400);
        knobK = addKnob("knob-k", "Param2", 1000, 0);
        addEntry(macros, "control-free", "UnAssigned", 200, 1200);
        addEntry(macro1, "control-morph", "LFO1", 400, 400)
            .setProperty(IDs::destProp, "morphValue", nullptr);
        addEntry(macro1, "control-plain", "Param1", 400, 400);
        addEntry(macro1, "control-mk", "Macro2", 200, 800);
        addEntry(macro1, "control-mk", "Param2", 800, 0);
        clearHistory();
        page.scripts.clear();
    }

    juce::ValueTree macro1, macro2, lfo1, lfo2, knobA, knobK;
};

TEST_F(Connections, EveryCaseMakesItsStepsRefreshesAndUndoesToTheTreeBefore)
{
    struct Case
    {
        const char* what;
        Operation operation;
        juce::var payload;
        juce::StringArray steps;
        int refreshes;
        std::function<void(Connections&)> check;
    };
    const std::vector<Case> cases{
        {"a free link to knob A: the placeholder gives way",
         updateKnobConnection,
         payload({{"controlId", "control-free"}, {"knobId", "knob-a"}}),
         {"Connection Change"},
         1,
         [](Connections& t)
         {
             const auto entries = t.nodesWithId("control-free");
             ASSERT_EQ(state_trees::typesOf(entries), juce::StringArray({"Param1"}));
             const auto entry = entries[0];
             EXPECT_EQ(entry.getParent(), t.macros);
             EXPECT_EQ(t.macros.indexOf(entry), t.macros.getNumChildren() - 1);
             EXPECT_EQ(entry[IDs::Text].toString(), "Cutoff of knob-a");
             EXPECT_DOUBLE_EQ((double)entry[IDs::ModDepth], 0.75);
             EXPECT_EQ(t.positionOf(entry), juce::Point<int>(200, 1200));
             EXPECT_EQ(t.knobA[IDs::theme].toString(), entry[IDs::theme].toString());
         }},
        {"the same target again with the same handle: nothing",
         updateKnobConnection,
         payload({{"controlId", "control-morph"}, {"knobId", "lfo-1"}, {"targetHandle", "morph"}}),
         {},
         0,
         [](Connections& t) { EXPECT_EQ(t.nodesWithId("control-morph").size(), 1); }},
        {"the same target again, any handle, no property driven: nothing",
         updateKnobConnection,
         payload({{"controlId", "control-plain"}, {"knobId", "knob-a"}, {"targetHandle", "input"}}),
         {},
         0,
         [](Connections& t) { EXPECT_EQ(t.nodesWithId("control-plain").size(), 1); }},
        {"the same LFO through another handle: a further entry driving that",
         updateKnobConnection,
         payload({{"controlId", "control-morph"}, {"knobId", "lfo-1"}, {"targetHandle", "input"}}),
         {"Connection Change"},
         1,
         [](Connections& t)
         {
             const auto entries = t.nodesWithId("control-morph");
             ASSERT_EQ(state_trees::typesOf(entries), juce::StringArray({"LFO1", "LFO1"}));
             EXPECT_EQ(entries[1][IDs::destProp].toString(), "freeRate");
         }},
        {"the same LFO without a handle: a further entry, still driving morph",
         updateKnobConnection,
         payload({{"controlId", "control-morph"}, {"knobId", "lfo-1"}}),
         {"Connection Change"},
         1,
         [](Connections& t)
         {
             const auto entries = t.nodesWithId("control-morph");
             ASSERT_EQ(state_trees::typesOf(entries), juce::StringArray({"LFO1", "LFO1"}));
             EXPECT_EQ(entries[1][IDs::destProp].toString(), "morphValue");
         }},
        {"a morph link to another LFO's input drives its free rate",
         updateKnobConnection,
         payload({{"controlId", "control-morph"}, {"knobId", "lfo-2"}, {"targetHandle", "input"}}),
         {"Connection Change"},
         1,
         [](Connections& t)
         {
             const auto entries = t.nodesWithId("control-morph");
             ASSERT_EQ(state_trees::typesOf(entries), juce::StringArray({"LFO1", "LFO2"}));
             EXPECT_EQ(entries[1].getParent(), t.macro1);
             EXPECT_EQ(entries[1][IDs::destProp].toString(), "freeRate");
             EXPECT_EQ(entries[1][IDs::Text].toString(), "ENV");
         }},
        {"a morph link to a knob without a handle keeps driving morph",
         updateKnobConnection,
         payload({{"controlId", "control-morph"}, {"knobId", "knob-a"}}),
         {"Connection Change"},
         1,
         [](Connections& t)
         {
             const auto entries = t.nodesWithId("control-morph");
             ASSERT_EQ(state_trees::typesOf(entries), juce::StringArray({"LFO1", "Param1"}));
             EXPECT_EQ(entries[1][IDs::destProp].toString(), "morphValue");
         }},
        {"only the first entry is tested: a second entry toward K",
         updateKnobConnection,
         payload({{"controlId", "control-mk"}, {"knobId", "knob-k"}}),
         {"Connection Change"},
         1,
         [](Connections& t)
         {
             EXPECT_EQ(state_trees::typesOf(t.nodesWithId("control-mk")),
                       juce::StringArray({"Macro2", "Param2", "Param2"}));
         }},
        {"no such link: nothing changes, but the page is refreshed",
         updateKnobConnection,
         payload({{"controlId", "control-gone"}, {"knobId", "knob-a"}}),
         {},
         1,
         [](Connections&) {}},
        {"no such target: nothing, no refresh",
         updateKnobConnection,
         payload({{"controlId", "control-free"}, {"knobId", "knob-gone"}}),
         {},
         0,
         [](Connections& t)
         {
             EXPECT_EQ(state_trees::typesOf(t.nodesWithId("control-free")),
                       juce::StringArray({"UnAssigned"}));
         }},
        {"macro 2 to knob A: a new link one step left of the knob, or left of the two there",
         directKnobConnection,
         payload({{"sourceId", "macro-2"}, {"targetId", "knob-a"}}),
         {""},
         1,
         [](Connections& t)
         {
             ASSERT_EQ(t.macro2.getNumChildren(), 1);
             const auto entry = t.macro2.getChild(0);
             EXPECT_EQ(entry.getType().toString(), "Param1");
             EXPECT_EQ(entry[IDs::Text].toString(), "Control");
             EXPECT_DOUBLE_EQ((double)entry[IDs::ModDepth], 0.5);
             EXPECT_DOUBLE_EQ((double)entry[IDs::Skew], 0.5);
             EXPECT_EQ(t.positionOf(entry), juce::Point<int>(200, 400));
             EXPECT_FALSE(entry.hasProperty(IDs::destProp));
             EXPECT_TRUE(entry["id"].toString().startsWith("control-"));
         }},
        {"macro 1 to knob A: the knob's theme changes inside the step",
         directKnobConnection,
         payload({{"sourceId", "macro-1"}, {"targetId", "knob-a"}}),
         {""},
         1,
         [](Connections& t)
         {
             EXPECT_EQ(t.knobA[IDs::theme].toString(), "sunset");
             EXPECT_EQ(t.macro1.getChild(t.macro1.getNumChildren() - 1)[IDs::theme].toString(),
                       "sunset");
         }},
        {"macro 1 to macro 2: the target's theme changes inside the step",
         directKnobConnection,
         payload({{"sourceId", "macro-1"}, {"targetId", "macro-2"}}),
         {""},
         1,
         [](Connections& t) { EXPECT_EQ(t.macro2[IDs::theme].toString(), "sunset"); }},
        {"macro 1 to LFO 1's input: the link sits below the LFO and drives its free rate",
         directKnobConnection,
         payload({{"sourceId", "macro-1"}, {"targetId", "lfo-1"}, {"targetHandle", "input"}}),
         {""},
         1,
         [](Connections& t)
         {
             const auto entry = t.macro1.getChild(t.macro1.getNumChildren() - 1);
             EXPECT_EQ(entry.getType().toString(), "LFO1");
             EXPECT_EQ(entry[IDs::destProp].toString(), "freeRate");
             EXPECT_EQ(t.positionOf(entry), juce::Point<int>(600, 600));
         }},
        {"macro 2 to the envelope's attack: left of it, driving the stage",
         directKnobConnection,
         payload({{"sourceId", "macro-2"}, {"targetId", "lfo-2"}, {"targetHandle", "env-attack"}}),
         {""},
         1,
         [](Connections& t)
         {
             const auto entry = t.macro2.getChild(0);
             EXPECT_EQ(entry[IDs::destProp].toString(), "envAttack");
             EXPECT_EQ(t.positionOf(entry), juce::Point<int>(1200, 400));
         }},
        {"an unknown handle on an LFO: a plain link left of it, or left of the two there",
         directKnobConnection,
         payload({{"sourceId", "macro-2"}, {"targetId", "lfo-1"}, {"targetHandle", "output"}}),
         {""},
         1,
         [](Connections& t)
         {
             const auto entry = t.macro2.getChild(0);
             EXPECT_FALSE(entry.hasProperty(IDs::destProp));
             EXPECT_EQ(t.positionOf(entry), juce::Point<int>(200, 400));
         }},
        {"a source that names no node: nothing, no refresh",
         directKnobConnection,
         payload({{"sourceId", "macro-gone"}, {"targetId", "knob-a"}}),
         {},
         0,
         [](Connections&) {}},
        {"a target that names no node: nothing, no refresh",
         directKnobConnection,
         payload({{"sourceId", "macro-1"}, {"targetId", "knob-gone"}}),
         {},
         0,
         [](Connections&) {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto before = xml();
        page.refreshes.clear();

        c.operation(context, c.payload);

        EXPECT_EQ(undoSteps(), c.steps);
        EXPECT_EQ(page.refreshes.size(), c.refreshes);
        EXPECT_FALSE(context.structuralChangeGuard);
        EXPECT_FALSE(context.batchInProgress);
        c.check(*this);

        if (!c.steps.isEmpty())
        {
            ASSERT_TRUE(extension.undoManager.undo());
        }
        EXPECT_EQ(xml(), before);
        clearHistory();
    }
}

// An entry toward another target starts without the offset the entry it
// came from keeps in an envelope's stage: its own stage never took that
// offset (nor, from a link cut from its stage, does that one still), and a
// link built on it would take the offset for its own without putting any in.
TEST_F(Connections, ANewEntryKeepsNoOffsetOfTheEntryItCameFrom)
{
    for (const auto* id : {"control-morph", "control-free"})
    {
        auto entry = nodesWithId(id)[0];
        entry.setProperty(IDs::destProp, "envSustain", nullptr);
        entry.setProperty(IDs::StageOffset, 0.25, nullptr);
    }
    clearHistory();

    for (const auto* id : {"control-morph", "control-free"})
    {
        SCOPED_TRACE(id);
        const auto before = xml();
        updateKnobConnection(
            context,
            payload({{"controlId", id}, {"knobId", "lfo-2"}, {"targetHandle", "env-decay"}}));
        const auto entries = nodesWithId(id);
        ASSERT_EQ(entries.getLast().getType().toString(), "LFO2");
        EXPECT_EQ(entries.getLast()[IDs::destProp].toString(), "envDecay");
        EXPECT_FALSE(entries.getLast().hasProperty(IDs::StageOffset));
        if (entries.size() > 1)
        {
            EXPECT_DOUBLE_EQ((double)entries[0][IDs::StageOffset], 0.25);
        }
        ASSERT_TRUE(extension.undoManager.undo());
        EXPECT_EQ(xml(), before);
        clearHistory();
    }
}

// A link's entry whose theme is no longer its source's connected to another
// knob: the new entry takes its source's theme and the slot shown within the
// step, as a new child of the source does, so that an undo and a redo give
// the link and the knob back as the connection left them. The entry took
// them without undo, and the redo gave it the copied theme, the knob's.
TEST_F(Connections, AnUndoAndARedoGiveBackTheNewEntryAsTheConnectionLeftIt)
{
    nodesWithId("control-plain")[0].setProperty(IDs::theme, "cyberpunk", nullptr);
    clearHistory();

    updateKnobConnection(context, payload({{"controlId", "control-plain"}, {"knobId", "knob-k"}}));
    const auto entries = nodesWithId("control-plain");
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.getLast()[IDs::theme].toString(), "sunset");
    EXPECT_EQ(knobK[IDs::theme].toString(), "cyberpunk");
    const auto connected = xml();

    ASSERT_TRUE(extension.undoManager.undo());
    ASSERT_TRUE(extension.undoManager.redo());
    EXPECT_EQ(xml(), connected);
}

// A new link goes one step left of its target; when that spot is taken (by
// its own source here) it goes to the nearest free place, in the same step:
// with its target on the right, that is left of its source.
TEST_F(Connections, ANewLinkWhoseSpotIsTakenGoesToTheNearestFreePlace)
{
    auto macro = addMacro("macro-3", "Macro3", 1800, 600);
    addKnob("knob-b", "Param3", 2000, 600);
    clearHistory();
    const auto before = xml();

    directKnobConnection(context, payload({{"sourceId", "macro-3"}, {"targetId", "knob-b"}}));

    ASSERT_EQ(macro.getNumChildren(), 1);
    const auto entry = macro.getChild(0);
    EXPECT_EQ(positionOf(entry), juce::Point<int>(1600, 600));
    EXPECT_FALSE(getNodeFootprint(entry).intersects(getNodeFootprint(macro)));
    EXPECT_EQ(undoSteps(), juce::StringArray({""}));
    ASSERT_TRUE(extension.undoManager.undo());
    EXPECT_EQ(xml(), before);
}

// Nodes inside a comment box stand in a new link's way at their place on
// the canvas, expanded or collapsed; a link to a target in a box joins the
// box, at the place the box gives it when that is free.
TEST_F(Connections, NodesInACommentBoxKeepANewLinkOffThem)
{
    auto box = addComment("comment-1", 0, 3000);
    auto macro = addMacro("macro-3", "Macro3");
    auto knob = addKnob("knob-b", "Param3");
    putInComment(knob, "comment-1", 2000, 600);
    clearHistory();

    // Free in the box (the canvas's (1800, 600) is not the box's).
    addMacro("macro-4", "Macro4", 1800, 600);
    directKnobConnection(context, payload({{"sourceId", "macro-3"}, {"targetId", "knob-b"}}));
    EXPECT_EQ(positionOf(macro.getChild(0)), juce::Point<int>(1800, 600));
    EXPECT_EQ(macro.getChild(0)[IDs::ParentComment].toString(), "comment-1");
    ASSERT_TRUE(extension.undoManager.undo());

    // Taken by the source, which the user put into the box beside the knob.
    putInComment(macro, "comment-1", 1800, 600);
    for (const bool collapsed : {false, true})
    {
        SCOPED_TRACE(collapsed ? "collapsed" : "expanded");
        box.setProperty(IDs::Collapsed, collapsed, nullptr);
        clearHistory();
        directKnobConnection(context, payload({{"sourceId", "macro-3"}, {"targetId", "knob-b"}}));
        const auto entry = macro.getChild(0);
        EXPECT_EQ(entry[IDs::ParentComment].toString(), "comment-1");
        EXPECT_EQ(positionOf(entry), juce::Point<int>(1600, 600));
        ASSERT_TRUE(extension.undoManager.undo());
    }
}

// Inside a compound edit (the add-and-connect commands) the connections
// begin no step of their own: everything joins the caller's.
TEST_F(Connections, WhileTransactionsAreSuppressedTheCallersStepHoldsTheConnection)
{
    extension.suppressNewTransactions = true;
    extension.undoManager.beginNewTransaction("Add Macro & Connect");
    directKnobConnection(context, payload({{"sourceId", "macro-2"}, {"targetId", "knob-a"}}));
    updateKnobConnection(context, payload({{"controlId", "control-free"}, {"knobId", "knob-k"}}));
    extension.suppressNewTransactions = false;

    EXPECT_EQ(undoSteps(), juce::StringArray({"Add Macro & Connect"}));
    EXPECT_EQ(page.refreshes, juce::StringArray({"directKnobConnection", "updateKnobConnection"}));
    ASSERT_TRUE(extension.undoManager.undo());
    EXPECT_EQ(macro2.getNumChildren(), 0);
    EXPECT_EQ(state_trees::typesOf(nodesWithId("control-free")), juce::StringArray({"UnAssigned"}));
}

// The link update puts the structural-change guard back as it found it;
// the new link clears it when done. Meanwhile the tree listeners tell the
// page nothing: it learns the result from the refresh.
TEST_F(Connections, TheGuardIsHeldWhileTheyWorkAndThePageHearsNothingElse)
{
    GuardProbe probe(context.structuralChangeGuard);
    root.addListener(&probe);

    context.structuralChangeGuard = true;
    updateKnobConnection(context, payload({{"controlId", "control-free"}, {"knobId", "knob-a"}}));
    EXPECT_TRUE(context.structuralChangeGuard);

    directKnobConnection(context, payload({{"sourceId", "macro-2"}, {"targetId", "knob-k"}}));
    EXPECT_FALSE(context.structuralChangeGuard);

    directKnobConnection(context, payload({{"sourceId", "macro-2"}, {"targetId", "knob-a"}}));
    root.removeListener(&probe);
    EXPECT_FALSE(probe.sawGuardDown);
    EXPECT_TRUE(page.scripts.isEmpty()) << page.scripts.joinIntoString("\n");
    EXPECT_EQ(page.refreshes.size(), 3);
}

// A target inside a comment box puts its new link into the same box, in
// the box's coordinates.
TEST_F(Connections, ALinkToANodeInACommentBoxJoinsTheBox)
{
    addComment("comment-1", 1000, 1000);
    putInComment(knobK, "comment-1", 400, 200);
    clearHistory();

    directKnobConnection(context, payload({{"sourceId", "macro-2"}, {"targetId", "knob-k"}}));
    const auto entry = macro2.getChild(0);
    EXPECT_EQ(entry[IDs::ParentComment].toString(), "comment-1");
    EXPECT_EQ(positionOf(entry), juce::Point<int>(200, 200));
}
