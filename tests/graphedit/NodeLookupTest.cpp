// Finding nodes by id, and moving one node into or out of a comment box
// inside and outside a batch.

#include "GraphEditFixture.h"

#include "editing/graph/NodeLookup.h"
#include "editing/graph/NodeParent.h"
#include "support/ScopedUserSetting.h"

#include <functional>

// The entry found is told by its type, which differs between the entries of
// one link here.
TEST_F(GraphEdit, FindControlByIdTakesFreeEntriesFirstThenTheEarliestSource)
{
    struct Case
    {
        const char* what;
        std::function<void(GraphEdit&)> graph;
        const char* id;
        const char* found; // the type of the entry found; nullptr: none
    };
    // Each case fills an empty "Macros" through its function. Entries that share an id get
    // different types, so the type alone tells which of them was returned.
    const std::vector<Case> cases{
        {"a free entry before an entry under a macro",
         [](GraphEdit& t)
         {
             t.addEntry(t.addMacro("macro-1", "Macro1"), "control-a", "Param1");
             t.addEntry(t.macros, "control-a", "Param2");
         },
         "control-a", "Param2"},
        {"under two macros: the earlier macro's",
         [](GraphEdit& t)
         {
             // The second macro gets its entry first, so the expected "Param1" can only follow
             // from the order of the macros in the tree, not from the order in which the entries
             // were made.
             auto first = t.addMacro("macro-1", "Macro1");
             auto second = t.addMacro("macro-2", "Macro2");
             t.addEntry(second, "control-a", "Param2");
             t.addEntry(first, "control-a", "Param1");
         },
         "control-a", "Param1"},
        {"a free unassigned entry",
         [](GraphEdit& t)
         {
             t.addEntry(t.addLfo("lfo-1", "LFO1"), "control-a", "Param1");
             t.addEntry(t.macros, "control-a", "UnAssigned");
         },
         "control-a", "UnAssigned"},
        {"a top-level node is a candidate only as a link entry",
         [](GraphEdit& t)
         {
             // The macro and the entry under it both end up with the id "shared". A lookup that
             // took any top-level node would return the type "Macro1" instead of "Param1".
             auto macro = t.addMacro("control-like", "Macro1");
             macro.setProperty("id", "shared", nullptr);
             t.addEntry(macro, "control-x", "Param1").setProperty("id", "shared", nullptr);
         },
         "shared", "Param1"},
        {"a macro whose own id is searched", [](GraphEdit& t) { t.addMacro("macro-1", "Macro1"); },
         "macro-1", nullptr},
        {"an empty id, though Props have no id", [](GraphEdit& t) { t.addLfo("lfo-1", "LFO1"); },
         "", nullptr},
        {"an id no entry has",
         [](GraphEdit& t) { t.addEntry(t.macros, "control-a", "UnAssigned"); }, "control-b",
         nullptr},
        {"ids compare case-sensitively",
         [](GraphEdit& t) { t.addEntry(t.macros, "control-a", "UnAssigned"); }, "Control-A",
         nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All cases use the same tree, so entries left by one case could answer the search of the
        // next.
        macros.removeAllChildren(nullptr);
        c.graph(*this);
        const auto found = findControlById(macros, c.id);
        if (c.found == nullptr)
        {
            EXPECT_FALSE(found.isValid());
        }
        else
        {
            // ASSERT ends the whole test here, because the type and id of an invalid tree would
            // say nothing useful.
            ASSERT_TRUE(found.isValid());
            EXPECT_EQ(found.getType().toString(), c.found);
            EXPECT_EQ(found["id"].toString(), c.id);
        }
    }
    // An invalid tree to search in is allowed and gives an invalid result.
    EXPECT_FALSE(findControlById(juce::ValueTree(), "control-a").isValid());
}

TEST_F(GraphEdit, FindNodeByIdLooksWhereTheIdsKindLives)
{
    auto macro = addMacro("macro-1", "Macro1");
    addLfo("lfo-1", "LFO1");
    addKnob("knob-1", "Param1");
    addEntry(macro, "control-1", "Param1");
    addComment("comment-1", 0, 0);
    // A "Macros" child that carries a knob's id is not looked for there.
    addMacro("knob-2", "Macro2");

    // The id's prefix decides where the search goes. "knob-2" exists, but under "Macros", so the
    // search in "Params" comes back empty. "comment-1" exists too and is still not found, and
    // "Knob-1" fails on its capital letter.
    const struct
    {
        const char* id;
        const char* type; // nullptr: none
        const char* parent;
    } cases[] = {
        {"knob-1", "Param1", "Params"},  {"control-1", "Param1", "Macro1"},
        {"macro-1", "Macro1", "Macros"}, {"lfo-1", "LFO1", "Macros"},
        {"comment-1", nullptr, ""},      {"knob-2", nullptr, ""},
        {"Knob-1", nullptr, ""},         {"", nullptr, ""},
    };
    for (const auto& c : cases)
    {
        const auto node = findNodeById(root, c.id);
        if (c.type == nullptr)
        {
            EXPECT_FALSE(node.isValid()) << c.id;
            continue;
        }
        ASSERT_TRUE(node.isValid()) << c.id;
        EXPECT_EQ(node.getType().toString(), c.type) << c.id;
        // The parent shows that the link entry was found beneath its macro and not as a direct
        // child of "Macros".
        EXPECT_EQ(node.getParent().getType().toString(), c.parent) << c.id;
    }
}

// Adds a knob, a macro with one link entry, and a comment box at (1000, 1000) to the graph. The
// ids matter, since the nodes are looked up by them.
class NodeParent : public GraphEdit
{
public:
    NodeParent()
    {
        knob = addKnob("knob-1", "Param1", 600, 400);
        macro = addMacro("macro-1", "Macro1");
        entry = addEntry(macro, "control-1", "Param1", 400, 400);
        addComment("comment-1", 1000, 1000);
        clearHistory();
    }

    // `x` and `y` are taken as `var` so that a case can pass whole numbers or fractions, as a page
    // payload may hold either.
    static juce::var entryFor(const char* id, const char* comment, juce::var x, juce::var y)
    {
        return payload({{"nodeId", id}, {"parentComment", comment}, {"x", x}, {"y", y}});
    }

    juce::ValueTree knob, macro, entry;
};

TEST_F(NodeParent, NodesEnterAndLeaveCommentBoxesOnTheGrid)
{
    // The cases run in order on one tree: the second takes out the knob that the first put in. On
    // the 200 grid positions go down to the next line, so 250 gives 200, 130 gives 0 and -1 gives
    // -200. On the 10 grid 25.9 becomes 25 and then 20, and -5.9 becomes -5 and then -10. The
    // box's own place does not enter into the result.
    const struct
    {
        const char* what;
        juce::var entry;
        const char* grid;
        juce::Point<int> position;
        const char* parent; // nullptr: no ParentComment
    } cases[] = {
        {"a knob into the box",
         entryFor("knob-1", "comment-1", 250, 130),
         nullptr,
         {200, 0},
         "comment-1"},
        {"out of it again, to an absolute place",
         entryFor("knob-1", "", -1, -1),
         nullptr,
         {-200, -200},
         nullptr},
        {"a link entry, on the 10 grid, numbers truncated",
         entryFor("control-1", "comment-1", 25.9, -5.9),
         "1",
         {20, -10},
         "comment-1"},
        {"a macro with no box before and none after",
         entryFor("macro-1", "", 410, 0),
         nullptr,
         {400, 0},
         nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ScopedUserSetting grid("global.smallGrid", c.grid);
        nodeParentChanged(context, c.entry);
        const auto node = findNodeById(root, c.entry["nodeId"].toString());
        EXPECT_EQ(positionOf(node), c.position);
        // Leaving a box must remove the property altogether; an empty text left behind would fail
        // here.
        if (c.parent == nullptr)
        {
            EXPECT_FALSE(node.hasProperty(IDs::ParentComment));
        }
        else
        {
            EXPECT_EQ(node[IDs::ParentComment].toString(), c.parent);
        }
    }
}

// Outside a batch every call is a step of its own; inside one, the calls
// join the step the batch began.
TEST_F(NodeParent, EachCallIsAStepUnlessABatchIsInProgress)
{
    // The tree's XML is the reference for both halves: two undos must restore it after separate
    // calls, and a single undo after the batch.
    const auto before = xml();
    nodeParentChanged(context, entryFor("knob-1", "comment-1", 0, 0));
    nodeParentChanged(context, entryFor("control-1", "comment-1", 200, 0));
    EXPECT_EQ(undoSteps(), juce::StringArray({"Node Parent Changed", "Node Parent Changed"}));
    ASSERT_TRUE(extension.undoManager.undo());
    ASSERT_TRUE(extension.undoManager.undo());
    EXPECT_EQ(xml(), before);

    clearHistory();
    extension.undoManager.beginNewTransaction("Node Position Change");
    {
        // The context holds a reference to the page host's flag, so this sets the flag that the
        // operation reads. It falls back at the end of the block, before the steps are checked.
        const juce::ScopedValueSetter<bool> batch(context.batchInProgress, true);
        nodeParentChanged(context, entryFor("knob-1", "comment-1", 0, 0));
        nodeParentChanged(context, entryFor("control-1", "comment-1", 200, 0));
    }
    EXPECT_EQ(undoSteps(), juce::StringArray({"Node Position Change"}));
    ASSERT_TRUE(extension.undoManager.undo());
    EXPECT_EQ(xml(), before);
}

// An id that names no node (a comment box's among them) leaves the tree
// and the pending step alone.
TEST_F(NodeParent, AnUnknownNodeChangesNothingAndOpensNoStep)
{
    const auto before = xml();
    extension.undoManager.beginNewTransaction("Caller's step");
    // A missing knob, a comment box that does exist, and an empty id are all treated alike.
    for (const auto* id : {"knob-gone", "comment-1", ""})
        nodeParentChanged(context, entryFor(id, "comment-1", 0, 0));
    // A payload that is no object at all has no "nodeId" and must be ignored too.
    nodeParentChanged(context, juce::var());
    EXPECT_EQ(xml(), before);
    EXPECT_TRUE(undoSteps().isEmpty());

    // An empty list of steps does not yet prove that none was begun, since a step without changes
    // is not listed. This change makes the pending step visible: had a call above begun its own,
    // the name would no longer be "Caller's step".
    knob.setProperty(IDs::Text, "changed", &extension.undoManager);
    EXPECT_EQ(undoSteps(), juce::StringArray({"Caller's step"}));
}
