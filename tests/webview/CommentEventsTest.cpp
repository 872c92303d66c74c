// Comment boxes from the page: the box around a selection on either grid,
// its members moved inside, collapsing, resizing and labelling.

#include "support/PageEventProject.h"

#include "editing/graph/NodePlacement.h"
#include "support/ScopedUserSetting.h"
#include "handlers/events/CommentEvents.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

namespace
{
using test_support::object;

// Fixture for events sent as the page would send them. The tests read the result from the page's
// tree, its list of refreshes and the undo steps.
class Comments : public PageEventProject
{
protected:
    Comments() { addSynthAndBus(); }

    juce::ValueTree comments() const { return page.root.getChildWithName(IDs::Comments); }

    // Builds the payload for a new box with a fixed size of 400 by 300, so the expected sizes in
    // the table depend only on position and grid.
    juce::var addRequest(int x, int y, juce::Array<juce::var> ids)
    {
        return object({{"position", object({{"x", x}, {"y", y}})},
                       {"width", 400},
                       {"height", 300},
                       {"containedNodeIds", ids}});
    }
};

int intOf(const juce::ValueTree& node, const char* property)
{
    return static_cast<int>(node[property]);
}
} // namespace

// Each pass creates a box around one knob, checks box and knob, then undoes it and compares the
// whole tree with its earlier XML.
TEST_F(Comments, ABoxAroundTheSelectionOnEitherGridTakesItsMembers)
{
    struct Case
    {
        const char* smallGrid;
        int x, y, expectedX, expectedY, width, height, memberX, memberY;
    };
    // On the large grid x runs from 130 to 530 and the box covers 0 to 800; y runs from 250 to 550
    // and the box covers 200 to 800. On the small grid the box covers 110 to 550 and 200 to 570,
    // so it is wider than the request on both grids.
    for (const auto& c : {Case{"0", 130, 250, 0, 200, 800, 600, 200, 200},
                          Case{"1", 133, 257, 110, 200, 440, 370, 180, 190}})
    {
        SCOPED_TRACE(c.smallGrid);
        ScopedUserSetting grid("global.smallGrid", c.smallGrid);
        // The id differs per pass because the knob of the first pass stays in the tree; a repeated
        // id would make the lookup ambiguous.
        auto knob = addKnob("knob-" + juce::String(c.smallGrid), 0, 0);
        knob.setProperty(IDs::X, 300, nullptr);
        knob.setProperty(IDs::Y, 400, nullptr);
        // The setup must leave no undo steps or refreshes behind, since both lists are compared in
        // full below. The XML is taken after the knob is placed, so the undo is measured against
        // that state.
        page.undoManager->clearUndoHistory();
        page.refreshes.clear();
        const auto before = page.root.toXmlString();

        // An empty id and an unknown one surround the real id: neither may stop the knob between
        // them from being taken in.
        send(page_events::onRequestAddComment,
             addRequest(c.x, c.y, {"", knob["id"], "knob-missing"}));

        // A new box is appended, so it is the last child of the list.
        auto comment = comments().getChild(comments().getNumChildren() - 1);
        ASSERT_TRUE(comment.hasType(IDs::Comment));
        EXPECT_TRUE(comment["id"].toString().startsWith("comment-"));
        // The prefix "comment-" has 8 characters and is followed by 32 more.
        EXPECT_EQ(comment["id"].toString().length(), 8 + 32);
        EXPECT_EQ(intOf(comment, "X"), c.expectedX);
        EXPECT_EQ(intOf(comment, "Y"), c.expectedY);
        EXPECT_EQ(intOf(comment, "Width"), c.width);
        EXPECT_EQ(intOf(comment, "Height"), c.height);
        EXPECT_EQ(comment["Label"].toString(), "Comment");
        EXPECT_EQ(comment["Color"].toString(), "888888");
        EXPECT_FALSE(comment.hasProperty(IDs::theme));
        // A member's position becomes relative to the box. On the large grid 400 - 200 gives 200,
        // and 300 - 0 gives 300, stored as 200. On the small grid 300 - 110 = 190 is stored as 180
        // and 400 - 200 = 200 as 190.
        EXPECT_EQ(intOf(knob, "X"), c.memberX);
        EXPECT_EQ(intOf(knob, "Y"), c.memberY);
        // Membership is a property on the node that holds the id of its box.
        EXPECT_EQ(knob[IDs::ParentComment], comment["id"]);
        EXPECT_EQ(page.refreshes, juce::StringArray{"addComment"});
        EXPECT_EQ(steps(), juce::StringArray{"Add Comment"});

        // One undo has to take back the box, the knob's position and its membership together.
        page.undoManager->undo();
        EXPECT_EQ(page.root.toXmlString(), before);
    }
}

TEST_F(Comments, CollapseResizeAndLabel)
{
    // No member list is sent here; the box is created all the same.
    send(page_events::onRequestAddComment,
         object({{"position", object({{"x", 400}, {"y", 400}})}, {"width", 100}, {"height", 100}}));
    auto comment = comments().getChild(0);
    ASSERT_TRUE(comment.isValid());
    const auto id = comment["id"].toString();
    page.undoManager->clearUndoHistory();
    page.refreshes.clear();

    send(page_events::onCommentCollapsedChange, object({{"id", id}, {"collapsed", true}}));
    // The type is checked as well as the value, because a number or text could also convert to
    // true.
    EXPECT_TRUE(comment["Collapsed"].isBool());
    EXPECT_TRUE(static_cast<bool>(comment["Collapsed"]));
    // An unknown id still refreshes the page but changes nothing, so there are two refreshes and
    // only one undo step.
    send(page_events::onCommentCollapsedChange,
         object({{"id", "comment-none"}, {"collapsed", true}}));
    EXPECT_EQ(page.refreshes, juce::StringArray({"commentCollapsed", "commentCollapsed"}));
    EXPECT_EQ(steps(), juce::StringArray{"Comment Collapse"});

    // An empty label is a valid value and is stored, not replaced by a default.
    send(page_events::onCommentLabelChange, object({{"id", id}, {"label", ""}}));
    EXPECT_EQ(comment["Label"].toString(), "");
    send(page_events::onCommentLabelChange, object({{"id", "comment-none"}, {"label", "x"}}));
    // Two steps are the collapse and the first label; the label for an unknown id adds none.
    EXPECT_EQ(steps().size(), 2);

    const auto before = page.root.toXmlString();
    send(page_events::onCommentResized, object({{"id", id},
                                                {"x", 600},
                                                {"y", 800},
                                                {"width", 1000},
                                                {"height", 400},
                                                {"nodes", juce::Array<juce::var>()}}));
    EXPECT_EQ(intOf(comment, "X"), 600);
    EXPECT_EQ(intOf(comment, "Width"), 1000);
    EXPECT_EQ(steps().size(), 3);
    // The resize step has no name. Position and size share it, as the single undo below shows.
    EXPECT_EQ(undoManager.getUndoDescription(), "");
    page.undoManager->undo();
    EXPECT_EQ(page.root.toXmlString(), before);
}

TEST_F(Comments, ResizingMovesListedNodesInAndOutInOneStep)
{
    auto inside = addKnob("knob-in", 0, 0);
    auto outside = addKnob("knob-out", 0, 1);
    send(page_events::onRequestAddComment,
         object({{"position", object({{"x", 420}, {"y", 450}})},
                 {"width", 100},
                 {"height", 100},
                 {"containedNodeIds", juce::Array<juce::var>{"knob-in"}}}));
    const auto id = comments().getChild(0)["id"].toString();
    page.undoManager->clearUndoHistory();
    const auto before = page.root.toXmlString();

    // An empty parentComment takes a node out of its box, and a box id puts it in. Each node
    // brings its new position along.
    juce::Array<juce::var> nodes{
        object({{"nodeId", "knob-in"}, {"parentComment", ""}, {"x", 1000}, {"y", 1200}}),
        object({{"nodeId", "knob-out"}, {"parentComment", id}, {"x", 200}, {"y", 0}})};
    send(page_events::onCommentResized, object({{"id", id},
                                                {"x", 400},
                                                {"y", 400},
                                                {"width", 400},
                                                {"height", 400},
                                                {"nodes", nodes}}));
    // Leaving the box removes the property altogether; an empty string left behind would fail
    // here.
    EXPECT_FALSE(inside.hasProperty(IDs::ParentComment));
    EXPECT_EQ(intOf(inside, "X"), 1000);
    EXPECT_EQ(outside[IDs::ParentComment].toString(), id);
    // The box and both nodes change in one unnamed step, and the batch flag is down again
    // afterwards.
    EXPECT_EQ(steps(), juce::StringArray{""});
    EXPECT_FALSE(page.batchInProgress);
    page.undoManager->undo();
    EXPECT_EQ(page.root.toXmlString(), before);
}

// Positions and sizes from the page are clamped to the canvas, on either
// grid, before the box's sums and products are formed; members' stored
// positions, whatever they are, are read clamped too.
TEST_F(Comments, HostileCoordinatesAreClampedToTheCanvas)
{
    // Far outside the range of int, where a plain conversion from double is undefined behaviour.
    constexpr double huge = 1e300;
    for (const char* smallGrid : {"0", "1"})
    {
        SCOPED_TRACE(smallGrid);
        ScopedUserSetting grid("global.smallGrid", smallGrid);
        auto knob = addKnob(juce::String("knob-") + smallGrid, 0, 0);
        // The smallest int, written as a subtraction because 2147483648 itself does not fit in an
        // int.
        knob.setProperty(IDs::X, -2147483647 - 1, nullptr);
        knob.setProperty(IDs::Y, huge, nullptr);
        // The rows take the limits of int, values far beyond them, and -10737419 * 200 =
        // -2147483800, the multiple of 200 just below the smallest int.
        for (const auto& [x, y, size] :
             {std::tuple<double, double, double>{2147483647, -2147483648.0, 2147483647},
              {-huge, huge, -huge},
              {-10737419 * 200.0, 0, 1e10}})
        {
            send(page_events::onRequestAddComment,
                 object({{"position", object({{"x", x}, {"y", y}})},
                         {"width", size},
                         {"height", size},
                         {"containedNodeIds", juce::Array<juce::var>{knob["id"]}}}));
            const auto comment = comments().getChild(comments().getNumChildren() - 1);
            // The bound is four times the limit because a new box is formed from sums of clamped
            // values. The 64-bit cast keeps std::abs defined even for the smallest int.
            for (const auto* property : {"X", "Y", "Width", "Height"})
                EXPECT_LE(std::abs((juce::int64)comment[property]), 4 * (juce::int64)canvasLimit)
                    << property;
            // The first row meets the extreme stored position; later rows start from the position
            // the previous box gave the knob.
            for (const auto* property : {"X", "Y"})
                EXPECT_LE(std::abs((juce::int64)knob[property]), 4 * (juce::int64)canvasLimit)
                    << property;

            send(page_events::onCommentResized, object({{"id", comment["id"]},
                                                        {"x", x},
                                                        {"y", y},
                                                        {"width", size},
                                                        {"height", size}}));
            // A resize sets the values directly, so its bound is tighter: the limit plus 200.
            for (const auto* property : {"X", "Y", "Width", "Height"})
                EXPECT_LE(std::abs((juce::int64)comment[property]), (juce::int64)canvasLimit + 200)
                    << property;
        }
    }
}
