// Deleting knobs, links, sources and comment boxes, and cutting edges: what
// each leaves of the links around it, one "Delete" step, the refresh, and
// the tree as it was after one undo.

#include "GraphEditFixture.h"

#include "editing/graph/DeleteItems.h"
#include "support/ScopedUserSetting.h"
#include "support/StateTrees.h"

#include <functional>

namespace
{
juce::var nodeList(std::initializer_list<const char*> ids)
{
    juce::Array<juce::var> nodes;
    for (const auto* id : ids)
    {
        auto* node = new juce::DynamicObject();
        node->setProperty("id", id);
        nodes.add(juce::var(node));
    }
    auto* payload = new juce::DynamicObject();
    payload->setProperty("nodes", nodes);
    return juce::var(payload);
}
} // namespace

// Macro 1 links "control-a" to knobs A and B, "control-b" to A alone and
// "control-c" to macro 2 alone. Macro 2 carries E1 ("control-d", to B, in
// comment box 1) then E2 ("control-e", to the LFO's rate). The LFO links
// "control-f" to macro 2 and A, and holds one entry of "control-g", whose
// other entry stands free at the top level, toward B. Knob B sits in
// comment box 1 at (400, 200), knob C in comment box 2.
class DeleteItems : public GraphEdit
{
public:
    DeleteItems()
    {
        macro1 = addMacro("macro-1", "Macro1", 0, 0);
        macro2 = addMacro("macro-2", "Macro2", 0, 400);
        lfo = addLfo("lfo-1", "LFO1", 0, 800);
        knobA = addKnob("knob-a", "Param1", 600, 0);
        knobB = addKnob("knob-b", "Param2");
        knobC = addKnob("knob-c", "Param3");
        addEntry(macro1, "control-a", "Param1", 400, 0);
        addEntry(macro1, "control-a", "Param2", 400, 200);
        addEntry(macro1, "control-b", "Param1", 200, 0).setProperty(IDs::destProp, "x", nullptr);
        addEntry(macro1, "control-c", "Macro2", 200, 200);
        e1 = addEntry(macro2, "control-d", "Param2");
        addEntry(macro2, "control-e", "LFO1", 200, 600)
            .setProperty(IDs::destProp, "freeRate", nullptr);
        addEntry(lfo, "control-f", "Macro2", 600, 800);
        addEntry(lfo, "control-f", "Param1", 600, 1000);
        addEntry(lfo, "control-g", "Param1", 800, 800);
        addEntry(macros, "control-g", "Param2", 800, 1200);
        addComment("comment-1", 400, 200);
        addComment("comment-2", 1000, 1000);
        putInComment(knobB, "comment-1", 30, 50);
        putInComment(e1, "comment-1", 60, 90);
        putInComment(knobC, "comment-2", 10, 10);
        clearHistory();
    }

    juce::ValueTree macro1, macro2, lfo, knobA, knobB, knobC, e1;
};

TEST_F(DeleteItems, EveryCaseIsOneDeleteStepThatOneUndoTakesBack)
{
    struct Case
    {
        const char* what;
        juce::var payload;
        std::function<void(DeleteItems&)> check;
        bool changes = true;
        const char* smallGrid = nullptr;
    };
    const std::vector<Case> cases{
        {"knob A: links keep their other targets or become unassigned", nodeList({"knob-a"}),
         [](DeleteItems& t)
         {
             EXPECT_TRUE(t.nodesWithId("knob-a").isEmpty());
             EXPECT_EQ(state_trees::typesOf(t.nodesWithId("control-a")),
                       juce::StringArray({"Param2"}));
             EXPECT_EQ(state_trees::typesOf(t.nodesWithId("control-f")),
                       juce::StringArray({"Macro2"}));
             EXPECT_EQ(state_trees::typesOf(t.nodesWithId("control-g")),
                       juce::StringArray({"Param2"}));
             const auto unassigned = t.only("control-b");
             EXPECT_EQ(unassigned.getType().toString(), "UnAssigned");
             EXPECT_EQ(unassigned.getParent(), t.macro1);
             EXPECT_EQ(t.macro1.indexOf(unassigned), t.macro1.getNumChildren() - 1);
             EXPECT_EQ(unassigned[IDs::Text].toString(), "");
             EXPECT_FALSE(unassigned.hasProperty(IDs::destProp));
             EXPECT_DOUBLE_EQ((double)unassigned[IDs::ModDepth], 0.75);
             EXPECT_DOUBLE_EQ((double)unassigned[IDs::Skew], 0.3);
             EXPECT_EQ((int)unassigned[IDs::Direction], 1);
             EXPECT_EQ((int)unassigned[IDs::Bipolar], 1);
         }},
        {"macro 2: its entries go to the top level last first, links to it are repaired",
         nodeList({"macro-2"}),
         [](DeleteItems& t)
         {
             EXPECT_TRUE(t.nodesWithId("macro-2").isEmpty());
             EXPECT_EQ(t.childTypes(t.macros),
                       juce::StringArray({"Macro1", "LFO1", "Param2", "LFO1", "Param2"}));
             EXPECT_EQ(t.macros.getChild(3)["id"].toString(), "control-e");
             EXPECT_EQ(t.macros.getChild(4)["id"].toString(), "control-d");
             EXPECT_EQ(t.macros.getChild(3)[IDs::destProp].toString(), "freeRate");
             EXPECT_EQ(t.positionOf(t.macros.getChild(3)), juce::Point<int>(200, 600));
             EXPECT_EQ(state_trees::typesOf(t.nodesWithId("control-c")),
                       juce::StringArray({"UnAssigned"}));
             EXPECT_EQ(state_trees::typesOf(t.nodesWithId("control-f")),
                       juce::StringArray({"Param1"}));
         }},
        {"the LFO: its Props go with it, its entries stay", nodeList({"lfo-1"}),
         [](DeleteItems& t)
         {
             EXPECT_TRUE(t.nodesWithId("lfo-1").isEmpty());
             EXPECT_EQ(t.childTypes(t.macros), juce::StringArray({"Macro1", "Macro2", "Param2",
                                                                  "Param1", "Param1", "Macro2"}));
             EXPECT_EQ(state_trees::typesOf(t.nodesWithId("control-e")),
                       juce::StringArray({"UnAssigned"}));
         }},
        {"a link: its entries everywhere", nodeList({"control-g"}),
         [](DeleteItems& t)
         {
             EXPECT_TRUE(t.nodesWithId("control-g").isEmpty());
             EXPECT_EQ(t.childTypes(t.macros), juce::StringArray({"Macro1", "Macro2", "LFO1"}));
         }},
        {"comment box 1 on the 200 grid: its members go back to the canvas",
         nodeList({"comment-1"}),
         [](DeleteItems& t)
         {
             EXPECT_TRUE(t.nodesWithId("comment-1").isEmpty());
             EXPECT_EQ(t.positionOf(t.knobB), juce::Point<int>(400, 200));
             EXPECT_EQ(t.positionOf(t.e1), juce::Point<int>(400, 200));
             EXPECT_FALSE(t.knobB.hasProperty(IDs::ParentComment));
             EXPECT_FALSE(t.e1.hasProperty(IDs::ParentComment));
             EXPECT_EQ(t.knobC[IDs::ParentComment].toString(), "comment-2");
             EXPECT_EQ(t.positionOf(t.knobC), juce::Point<int>(10, 10));
         }},
        {"comment box 1 on the 10 grid", nodeList({"comment-1"}),
         [](DeleteItems& t)
         {
             EXPECT_EQ(t.positionOf(t.knobB), juce::Point<int>(430, 250));
             EXPECT_EQ(t.positionOf(t.e1), juce::Point<int>(460, 290));
         },
         true, "1"},
        {"a comment between two sources", nodeList({"macro-1", "comment-1", "lfo-1"}),
         [](DeleteItems& t)
         {
             for (const auto* id : {"macro-1", "comment-1", "lfo-1"})
                 EXPECT_TRUE(t.nodesWithId(id).isEmpty()) << id;
             EXPECT_EQ(t.childTypes(t.root.getChildWithName(IDs::Comments)),
                       juce::StringArray({"Comment"}));
         }},
        {"a comment after two sources", nodeList({"lfo-1", "macro-1", "comment-1"}),
         [](DeleteItems& t)
         {
             for (const auto* id : {"macro-1", "comment-1", "lfo-1"})
                 EXPECT_TRUE(t.nodesWithId(id).isEmpty()) << id;
         }},
        {"the edge from link a to knob A: unassigned, beside its entry for B",
         payload({{"id", "edge-control-a-knob-a"}, {"source", "control-a"}, {"target", "knob-a"}}),
         [](DeleteItems& t)
         {
             EXPECT_EQ(state_trees::typesOf(t.nodesWithId("control-a")),
                       juce::StringArray({"Param2", "UnAssigned"}));
             EXPECT_EQ(t.nodesWithId("control-a")[1].getParent(), t.macro1);
             EXPECT_EQ(t.nodesWithId("knob-a").size(), 1);
         }},
        {"the edge from macro 1 to link a: the link loses its source",
         payload({{"source", "macro-1"}, {"target", "control-a"}}),
         [](DeleteItems& t)
         {
             const auto entries = t.nodesWithId("control-a");
             ASSERT_EQ(state_trees::typesOf(entries), juce::StringArray({"Param1", "Param2"}));
             EXPECT_EQ(entries[0].getParent(), t.macros);
             EXPECT_EQ(entries[1].getParent(), t.macros);
             EXPECT_EQ(t.macros.indexOf(entries[1]), t.macros.getNumChildren() - 1);
         }},
        {"ids that name nothing, or nothing to delete",
         nodeList({"knob-gone", "control-gone", "macro-gone", "comment-gone", "slot-x", ""}),
         [](DeleteItems&) {}, false},
        {"an edge to a target that does not exist",
         payload({{"source", "control-a"}, {"target", "knob-gone"}}), [](DeleteItems&) {}, false},
        {"neither nodes nor an edge", payload({{"id", "knob-a"}}), [](DeleteItems&) {}, false},
        {"not an object", juce::var(42), [](DeleteItems&) {}, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ScopedUserSetting grid("global.smallGrid", c.smallGrid);
        const auto before = xml();
        page.refreshes.clear();

        requestDeleteItems(context, c.payload);

        EXPECT_EQ(page.refreshes, juce::StringArray({"requestDeleteItems"}));
        EXPECT_FALSE(context.structuralChangeGuard);
        EXPECT_EQ(undoSteps(), c.changes ? juce::StringArray({"Delete"}) : juce::StringArray());
        EXPECT_NE(xml() == before, c.changes);
        c.check(*this);

        if (c.changes)
        {
            ASSERT_TRUE(extension.undoManager.undo());
        }
        EXPECT_EQ(xml(), before);
        clearHistory();
    }
}

// Entries that go up to the top level (their source deleted, or the edge
// from it cut) come back by the undo as they were, whichever slot is shown:
// one without a slot of its own (as a loaded patch leaves it) stays without.
TEST_F(DeleteItems, EntriesMovedUpComeBackByTheUndoWithTheirOwnSlot)
{
    extension.rootTree.setProperty(IDs::selected_slot, "slot-shown", nullptr);
    for (auto entry : nodesWithId("control-a"))
        entry.removeProperty(IDs::selected_slot, nullptr);
    for (auto entry : nodesWithId("control-d"))
        entry.setProperty(IDs::selected_slot, "slot-own", nullptr);
    clearHistory();

    for (const auto& edit :
         {payload({{"source", "macro-1"}, {"target", "control-a"}}), nodeList({"macro-2"})})
    {
        const auto before = xml();
        requestDeleteItems(context, edit);
        ASSERT_TRUE(extension.undoManager.undo());
        EXPECT_EQ(xml(), before);
        clearHistory();
    }
}

// An entry that goes up without its source drives nothing: the offset its
// link kept in an envelope's stage goes out of the stage, and the entry
// keeps none that a source given to it again would take for its own. The
// undo gives back the entry with its offset, beside its source.
TEST_F(DeleteItems, EntriesMovedUpKeepNoStageOffset)
{
    for (const auto* id : {"control-a", "control-e"})
        for (auto entry : nodesWithId(id))
        {
            entry.setProperty(IDs::destProp, "envSustain", nullptr);
            entry.setProperty(IDs::StageOffset, 0.25, nullptr);
        }
    clearHistory();

    for (const auto& [edit, id] :
         {std::pair{payload({{"source", "macro-1"}, {"target", "control-a"}}), "control-a"},
          std::pair{nodeList({"macro-2"}), "control-e"}})
    {
        SCOPED_TRACE(id);
        const auto before = xml();
        requestDeleteItems(context, edit);
        const auto moved = nodesWithId(id);
        ASSERT_FALSE(moved.isEmpty());
        for (const auto& entry : moved)
        {
            EXPECT_EQ(entry.getParent(), macros);
            EXPECT_FALSE(entry.hasProperty(IDs::StageOffset));
        }
        ASSERT_TRUE(extension.undoManager.undo());
        EXPECT_EQ(xml(), before);
        clearHistory();
    }
}

// Redo repeats the deletion exactly, the Extension's own clean-up of a
// removed knob finding nothing left to do.
TEST_F(DeleteItems, RedoDeletesTheSameAgain)
{
    requestDeleteItems(context, nodeList({"knob-a", "macro-2"}));
    const auto deleted = xml();
    ASSERT_TRUE(extension.undoManager.undo());
    ASSERT_TRUE(extension.undoManager.redo());
    EXPECT_EQ(xml(), deleted);
    EXPECT_EQ(undoSteps(), juce::StringArray({"Delete"}));
}

// The guard is held while the tree changes and put back as it was found.
// Meanwhile only new unassigned entries at the top level reach the page on
// their own: moved entries wait for the refresh.
TEST_F(DeleteItems, TheGuardIsHeldThenRestoredAndOnlyFreeUnassignedEntriesAreAnnounced)
{
    GuardProbe probe(context.structuralChangeGuard);
    root.addListener(&probe);
    requestDeleteItems(context, nodeList({"macro-2", "comment-1"}));
    EXPECT_FALSE(context.structuralChangeGuard);
    EXPECT_TRUE(page.scripts.isEmpty()) << page.scripts.joinIntoString("\n");

    // Cutting link g's edge to B leaves it unassigned at the top level.
    requestDeleteItems(context, payload({{"source", "control-g"}, {"target", "knob-b"}}));
    root.removeListener(&probe);
    EXPECT_FALSE(probe.sawGuardDown);
    ASSERT_EQ(page.scripts.size(), 1);
    EXPECT_TRUE(page.scripts[0].contains("control-g"));

    context.structuralChangeGuard = true;
    requestDeleteItems(context, nodeList({"knob-a"}));
    EXPECT_TRUE(context.structuralChangeGuard);
}
