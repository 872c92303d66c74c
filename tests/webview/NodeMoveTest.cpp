// Dropping a dragged selection: the leader on the grid, the others by its
// step, free nodes pushed off the slot's free nodes, nodes in comment boxes
// pushed off their neighbours and out at the box's bottom, the positions
// reported back, and the membership changes applied in the same step.

#include "support/PageEventProject.h"

#include "support/JucePrinters.h"
#include "support/ScopedUserSetting.h"
#include "unit/PageScriptRunner.h"
#include "handlers/events/NodeMoveEvents.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using test_support::object;

// A node of the fixture: where it is, in which box, under which source (for
// link entries), in which slot; a box's "Height" when given.
struct NodeSetup
{
    // The prefix chooses the kind of node that make() builds: "comment", "knob", "control", "lfo",
    // and a macro for the rest.
    const char* id;
    // For a node in a box, x and y count from the box's corner, not from the canvas origin.
    int x = 0;
    int y = 0;
    // Empty leaves ParentComment unset, which makes the node a free one.
    const char* parent = "";
    // The source must come earlier in the list, because make() looks it up in the tree built so
    // far.
    const char* under = "";
    bool otherSlot = false;
    int height = 0;
};

struct Placement
{
    // Looked up with findNodeById(), so an entry under a source can't be named here.
    const char* id;
    int x;
    int y;
    // An absent ParentComment reads as empty text, so the default stands for a free node.
    const char* parent = "";
};

struct MoveCase
{
    const char* name;
    // The text stored in "global.smallGrid". With "0" the cases snap to multiples of 200; with "1"
    // a position such as 190 is kept.
    const char* smallGrid;
    std::vector<NodeSetup> nodes;
    const char* leaderId;
    // The leader's target is in its own frame: for a node in a box it counts from the box's
    // corner.
    int leaderX, leaderY, deltaX, deltaY;
    juce::StringArray listed;
    // May also name nodes that were not dragged, to show that they stayed where they were.
    std::vector<Placement> expected;
    // The JSON array before it is escaped for the script string, in the order of `listed`.
    const char* reply;
};

const char* const replyStart =
    "window.dispatchEvent(new CustomEvent('nodesPositionUpdate', { detail: JSON.parse('";
const char* const replyEnd = "') }));";

// Builds small node layouts in the page's tree and the payloads of a drop. The trees handed out
// share their data with the page, so a handle taken before an event shows what the event changed.
class NodeMoves : public PageEventProject
{
protected:
    NodeMoves()
    {
        addSynthAndBus();
        slotId = page.root[IDs::selected_slot].toString();
    }

    juce::ValueTree group(const juce::Identifier& type) const
    {
        return page.root.getChildWithName(type);
    }

    // Adds one node according to its id's prefix, then overwrites what the tests depend on. These
    // writes pass no undo manager, but the tests still clear the history after the setup so that
    // only the event's steps are counted.
    juce::ValueTree make(const NodeSetup& setup)
    {
        const juce::String id = setup.id;
        juce::ValueTree node;
        // The order of the checks matters: `under` is tested before "control", so a control with a
        // source becomes a link entry of that source, and only one without a source goes among the
        // macros as "UnAssigned". A knob id would ignore `under`.
        if (id.startsWith("comment"))
            node = addNode(group(IDs::Comments), "Comment", id);
        else if (id.startsWith("knob"))
            node = addNode(group(IDs::Params), "Param" + juce::String(++knobs), id);
        else if (juce::String(setup.under).isNotEmpty())
            node = addNode(findNodeById(setup.under), "Param1", id);
        else if (id.startsWith("control"))
            node = addNode(group(IDs::Macros), "UnAssigned", id);
        else
            node = addNode(group(IDs::Macros),
                           (id.startsWith("lfo") ? "LFO" : "Macro") + juce::String(++sources), id);
        node.setProperty("id", id, nullptr); // the listeners renumber new knobs
        node.setProperty(IDs::X, setup.x, nullptr);
        node.setProperty(IDs::Y, setup.y, nullptr);
        if (juce::String(setup.parent).isNotEmpty())
            node.setProperty(IDs::ParentComment, setup.parent, nullptr);
        node.setProperty(IDs::selected_slot, setup.otherSlot ? "slot-other" : slotId, nullptr);
        // Zero means that no height is written here, not a box of height zero.
        if (setup.height != 0)
            node.setProperty("Height", setup.height, nullptr);
        return node;
    }

    // Searches direct children only and returns the first match, or an invalid tree when there is
    // none. Link entries lie one level deeper; allWithId() finds those.
    juce::ValueTree findNodeById(const juce::String& id) const
    {
        for (const auto& type : {IDs::Macros, IDs::Params, IDs::Comments})
            for (const auto& node : group(type))
                if (node["id"].toString() == id)
                    return node;
        return {};
    }

    // Every node with this id, link entries under sources included.
    std::vector<juce::ValueTree> allWithId(const juce::String& id) const
    {
        // Collected in tree order, so entries under several sources come out in the order their
        // sources were added.
        std::vector<juce::ValueTree> found;
        for (const auto& type : {IDs::Macros, IDs::Params, IDs::Comments})
            for (const auto& node : group(type))
            {
                if (node["id"].toString() == id)
                    found.push_back(node);
                for (const auto& child : node)
                    if (child["id"].toString() == id)
                        found.push_back(child);
            }
        return found;
    }

    // Builds the payload of a drop. An empty or unknown `leaderId` means that no node takes the
    // leader's spot, and then the leader coordinates have no effect on the listed nodes.
    juce::var move(const char* leaderId, int leaderX, int leaderY, int deltaX, int deltaY,
                   const juce::StringArray& listed, juce::Array<juce::var> parentChanges = {})
    {
        juce::Array<juce::var> ids;
        for (const auto& id : listed)
            ids.add(id);
        return object({{"leaderId", leaderId},
                       {"leaderX", leaderX},
                       {"leaderY", leaderY},
                       {"gridDeltaX", deltaX},
                       {"gridDeltaY", deltaY},
                       {"nodes", ids},
                       {"parentChanges", parentChanges}});
    }

    juce::String slotId;
    // Shared by LFOs and macros and not reset between the cases of a test, so no two sources get
    // the same number in their type name.
    int sources = 0;
};

// Three sources far below, each holding an entry of "control-L".
std::vector<NodeSetup> linkUnderThreeSources()
{
    // The sources lead the list because each entry needs its source in the tree. At y 2000 they
    // are out of the way of the entries moved near the top.
    return {{"macro-s1", 0, 2000},
            {"macro-s2", 400, 2000},
            {"lfo-s3", 800, 2000},
            {"control-L", 0, 0, "", "macro-s1"},
            {"control-L", 400, 0, "", "macro-s2"},
            {"control-L", 800, 0, "", "lfo-s3"}};
}
} // namespace

// Snapping goes down to the grid, not to the nearest line: knob-a at 130 moves by 200 to 330 and
// lands on 200, where rounding would give 400. A listed id without a node is still answered, at 0,
// 0 with no parent.
TEST_F(NodeMoves, GeometryOfADrop)
{
    // A knob takes 200 by 200 here. At x 190 it overlaps one at 0 and goes down to y 200; at x 200
    // it only touches and stays. In a box of height 400, y 200 ends exactly at 400 and stays
    // inside. A drop at y 10 is pushed to 210, ends at 410 and leaves; its position then becomes
    // absolute, 1000 + 210 = 1210.
    const std::vector<MoveCase> cases{
        {"the leader lands on its snapped spot, the others move by the step",
         "0",
         {{"macro-L", 0, 0}, {"knob-a", 130, 410}},
         "macro-L",
         1030,
         1250,
         200,
         -200,
         {"macro-L", "knob-a"},
         {{"macro-L", 1000, 1200}, {"knob-a", 200, 200}},
         R"([{"id":"macro-L","x":1000,"y":1200,"parentId":null},)"
         R"({"id":"knob-a","x":200,"y":200,"parentId":null}])"},
        {"without the leader in the list every node moves by the step",
         "0",
         {{"macro-L", 0, 0}, {"knob-a", 130, 410}},
         "knob-missing",
         1030,
         1250,
         200,
         -200,
         {"macro-L", "knob-a", "knob-gone"},
         {{"macro-L", 200, -200}, {"knob-a", 200, 200}},
         R"([{"id":"macro-L","x":200,"y":-200,"parentId":null},)"
         R"({"id":"knob-a","x":200,"y":200,"parentId":null},)"
         R"({"id":"knob-gone","x":0,"y":0,"parentId":null}])"},
        {"every entry of a link moves; the reply names the first",
         "0",
         linkUnderThreeSources(),
         "",
         0,
         0,
         200,
         0,
         {"control-L"},
         {},
         R"([{"id":"control-L","x":200,"y":0,"parentId":null}])"},
        {"nodes touching along an edge do not overlap",
         "0",
         {{"knob-o", 0, 0}, {"knob-m", 600, 600}},
         "knob-m",
         200,
         0,
         0,
         0,
         {"knob-m"},
         {{"knob-m", 200, 0}, {"knob-o", 0, 0}},
         R"([{"id":"knob-m","x":200,"y":0,"parentId":null}])"},
        {"a free node dropped onto another is pushed down",
         "1",
         {{"knob-o", 0, 0}, {"knob-m", 600, 600}},
         "knob-m",
         190,
         0,
         0,
         0,
         {"knob-m"},
         {{"knob-m", 190, 200}},
         R"([{"id":"knob-m","x":190,"y":200,"parentId":null}])"},
        {"an envelope blocks 600 wide whatever its stored width",
         "0",
         {{"lfo-env", 0, 0}, {"knob-m", 1000, 1000}},
         "knob-m",
         400,
         0,
         0,
         0,
         {"knob-m"},
         {{"knob-m", 400, 200}},
         R"([{"id":"knob-m","x":400,"y":200,"parentId":null}])"},
        {"a free node of another slot blocks nothing",
         "0",
         {{"knob-o", 0, 0, "", "", true}, {"knob-m", 600, 600}},
         "knob-m",
         0,
         0,
         0,
         0,
         {"knob-m"},
         {{"knob-m", 0, 0}},
         R"([{"id":"knob-m","x":0,"y":0,"parentId":null}])"},
        {"in a box, a node dropped on a sibling is pushed down and stays at the edge",
         "0",
         {{"comment-c", 1000, 1000, "", "", false, 400},
          {"knob-s", 0, 0, "comment-c"},
          {"knob-m", 0, 200, "comment-c"}},
         "knob-m",
         0,
         0,
         0,
         0,
         {"knob-m"},
         {{"knob-m", 0, 200, "comment-c"}, {"knob-s", 0, 0, "comment-c"}},
         R"([{"id":"knob-m","x":0,"y":200,"parentId":"comment-c"}])"},
        {"in a box, a node pushed below its bottom leaves it",
         "1",
         {{"comment-c", 1000, 1000, "", "", false, 400},
          {"knob-s", 0, 0, "comment-c"},
          {"knob-m", 0, 300, "comment-c"}},
         "knob-m",
         0,
         10,
         0,
         0,
         {"knob-m"},
         {{"knob-m", 1000, 1210}},
         R"([{"id":"knob-m","x":1000,"y":1210,"parentId":null}])"},
        {"in a box, a free node of the slot under it pushes it",
         "0",
         {{"comment-c", 0, 0, "", "", false, 800},
          {"knob-o", 0, 0},
          {"knob-m", 0, 400, "comment-c"}},
         "knob-m",
         0,
         0,
         0,
         0,
         {"knob-m"},
         {{"knob-m", 0, 200, "comment-c"}},
         R"([{"id":"knob-m","x":0,"y":200,"parentId":"comment-c"}])"},
        {"in a box, a free node of another slot does not",
         "0",
         {{"comment-c", 0, 0, "", "", false, 800},
          {"knob-o", 0, 0, "", "", true},
          {"knob-m", 0, 400, "comment-c"}},
         "knob-m",
         0,
         0,
         0,
         0,
         {"knob-m"},
         {{"knob-m", 0, 0, "comment-c"}},
         R"([{"id":"knob-m","x":0,"y":0,"parentId":"comment-c"}])"},
        {"a dragged box moves by the step, its members with it, and reports no parent",
         "0",
         {{"comment-c", 400, 400, "", "", false, 400}, {"knob-in", 0, 0, "comment-c"}},
         "",
         0,
         0,
         200,
         200,
         {"comment-c"},
         {{"comment-c", 600, 600}, {"knob-in", 0, 0, "comment-c"}},
         R"([{"id":"comment-c","x":600,"y":600,"parentId":null}])"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedUserSetting grid("global.smallGrid", c.smallGrid);
        // Nodes left from the case before would block or push those of this one.
        for (const auto& type : {IDs::Macros, IDs::Params, IDs::Comments})
            group(type).removeAllChildren(nullptr);
        for (const auto& setup : c.nodes)
            make(setup);
        // Building the nodes may leave undo steps, scripts and refreshes behind; the checks below
        // must see those of the drop alone.
        page.undoManager->clearUndoHistory();
        page.scripts.clear();
        page.refreshes.clear();
        // Taken after the setup and compared again after the undo, so it covers the whole tree and
        // not just the nodes a case names.
        const auto before = page.root.toXmlString();

        send(page_events::onNodePositionChanged,
             move(c.leaderId, c.leaderX, c.leaderY, c.deltaX, c.deltaY, c.listed));

        for (const auto& expected : c.expected)
        {
            SCOPED_TRACE(expected.id);
            const auto node = findNodeById(expected.id);
            ASSERT_TRUE(node.isValid());
            EXPECT_EQ(static_cast<int>(node[IDs::X]), expected.x);
            EXPECT_EQ(static_cast<int>(node[IDs::Y]), expected.y);
            EXPECT_EQ(node[IDs::ParentComment].toString(), juce::String(expected.parent));
        }
        // The JSON travels as a script string: its quotes are escaped there.
        EXPECT_EQ(page.scripts.joinIntoString("\n").replace("\\\"", "\""),
                  replyStart + juce::String(c.reply) + replyEnd);
        // The page learns of the move from the one script; a refresh of it must not be asked for
        // as well.
        EXPECT_TRUE(page.refreshes.isEmpty());
        EXPECT_FALSE(page.batchInProgress);
        // One step for the whole drop, pushes and box changes included, so that a single undo
        // brings back the exact tree.
        EXPECT_EQ(steps(), juce::StringArray{"Node Position Change"});
        page.undoManager->undo();
        EXPECT_EQ(page.root.toXmlString(), before);
    }
}

// The table can't check this, since its lookup does not reach entries under sources and the reply
// names only the first.
TEST_F(NodeMoves, EveryEntryOfALinkUnderThreeSourcesMovesByTheStep)
{
    for (const auto& setup : linkUnderThreeSources())
        make(setup);

    // With no leader, each entry keeps its own place and adds the step: x 0, 400 and 800 become
    // 200, 600 and 1000.
    send(page_events::onNodePositionChanged, move("", 0, 0, 200, 400, {"control-L"}));

    std::vector<juce::Point<int>> positions;
    for (const auto& entry : allWithId("control-L"))
        positions.push_back({static_cast<int>(entry[IDs::X]), static_cast<int>(entry[IDs::Y])});
    // Comparing the whole list also checks that there are still exactly three entries.
    EXPECT_EQ(positions, (std::vector<juce::Point<int>>{{200, 400}, {600, 400}, {1000, 400}}));
}

// The page's membership changes of a drop join its step, also when nothing
// moves; a batch on its own is a step of its own unless a batch is running.
TEST_F(NodeMoves, MembershipChangesJoinTheDropOrFormTheirOwnStep)
{
    make({"comment-c", 1000, 1000, "", "", false, 600});
    // The knob lies at 230, 250 from the box's corner, which is what the page sends for it as a
    // member; the coarse grid then takes both down to 200.
    auto knob = make({"knob-a", 1230, 1250});
    page.undoManager->clearUndoHistory();
    const auto entry =
        object({{"nodeId", "knob-a"}, {"parentComment", "comment-c"}, {"x", 230}, {"y", 250}});

    // Nothing is listed, yet the reply is still sent, with an empty array.
    send(page_events::onNodePositionChanged, move("", 0, 0, 0, 0, {}, {entry}));
    EXPECT_EQ(page.scripts, juce::StringArray(replyStart + juce::String("[]") + replyEnd));
    EXPECT_EQ(knob[IDs::ParentComment].toString(), "comment-c");
    EXPECT_EQ(static_cast<int>(knob[IDs::X]), 200);
    EXPECT_EQ(static_cast<int>(knob[IDs::Y]), 200);
    EXPECT_EQ(steps(), juce::StringArray{"Node Position Change"});

    // An empty parent takes the knob out of the box: the property is removed, not set to empty
    // text, and x and y are canvas positions again.
    const auto leave =
        object({{"nodeId", "knob-a"}, {"parentComment", ""}, {"x", 1200}, {"y", 1200}});
    const auto batch = object({{"nodes", juce::Array<juce::var>{leave}}});
    send(page_events::onNodeParentChangedBatch, batch);
    EXPECT_FALSE(knob.hasProperty(IDs::ParentComment));
    EXPECT_EQ(steps(), (juce::StringArray{"Node Position Change", "Node Parent Changed"}));
    EXPECT_FALSE(page.batchInProgress);

    // Inside a running batch it begins no step: the change joins the last.
    page.batchInProgress = true;
    send(page_events::onNodeParentChangedBatch, object({{"nodes", juce::Array<juce::var>{entry}}}));
    // The handler must leave the flag to whoever set it; clearing it here would end the outer
    // batch early.
    EXPECT_TRUE(page.batchInProgress);
    page.batchInProgress = false;
    EXPECT_EQ(knob[IDs::ParentComment].toString(), "comment-c");
    EXPECT_EQ(steps(), (juce::StringArray{"Node Position Change", "Node Parent Changed"}));

    // Nothing to apply: no step.
    send(page_events::onNodeParentChangedBatch, object({{"nodes", juce::Array<juce::var>{}}}));
    // A payload without "nodes" is treated like an empty list.
    send(page_events::onNodeParentChangedBatch, object({}));
    EXPECT_EQ(steps().size(), 2);
}

// Ids reach the page as they were listed, whatever they hold.
TEST_F(NodeMoves, TheReplyCarriesAnyIdIntact)
{
    // The quotes, the backslash and the line break would each end or change a script string if
    // left unescaped. U+2028 goes through fromUTF8 because the plain constructor takes ASCII only.
    const juce::String odd =
        juce::String("knob-'\"\\\n") + juce::String::fromUTF8("\xe2\x80\xa8</script>");
    // No node has this id, so the reply gives it the position 0, 0 and no parent.
    send(page_events::onNodePositionChanged, move("", 0, 0, 0, 0, {odd}));
    ASSERT_EQ(page.scripts.size(), 1);

    // The replacement has to run before the reply, so that the event is kept in a global that can
    // be read back. By then the page's own JSON.parse has read the detail.
    const auto result = page_script::run(
        {"window.dispatchEvent = (e) => { window.reply = { type: e.type, detail: e.detail }; };",
         page.scripts[0]});
    if (result.isVoid())
        GTEST_SKIP() << "node is not available";
    ASSERT_EQ(result["errors"].size(), 0) << juce::JSON::toString(result["errors"]);
    const auto reply = result["globals"]["reply"];
    EXPECT_EQ(reply["type"].toString(), "nodesPositionUpdate");
    ASSERT_EQ(reply["detail"].size(), 1);
    const auto entry = reply["detail"][0];
    EXPECT_EQ(entry["id"].toString(), odd);
    EXPECT_EQ(static_cast<int>(entry["x"]), 0);
    // A missing property would read as void too, so both checks are needed to show that an
    // explicit null arrived.
    EXPECT_TRUE(entry.hasProperty("parentId") && entry["parentId"].isVoid());
}
