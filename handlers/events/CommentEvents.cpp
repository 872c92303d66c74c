/*
 * Handles the page's messages about comment boxes: creating, collapsing, resizing and relabelling
 * them. Numbers from the payload are checked for being finite before any transaction begins, so a
 * refused message leaves the tree as it was. Nodes inside a box name it as their parent and hold
 * positions relative to it, which is why creating or resizing a box also deals with nodes.
 */
#include "handlers/events/CommentEvents.h"

#include "editing/graph/GraphEditContext.h"
#include "editing/graph/NodeLookup.h"
#include "editing/graph/NodeParent.h"
#include "editing/graph/NodePlacement.h"
#include "foundation/shared/Identifiers.h"

#include <cmath>

namespace page_events
{
namespace
{

// Rounds towards minus infinity, which integer division would not do: -20 gives cell -1, not 0.
int cellsBelow(double v)
{
    return static_cast<int>(std::floor(v / 200.0));
}
int cellsAbove(double v)
{
    return static_cast<int>(std::ceil(v / 200.0));
}
} // namespace

// A new comment box around the selection: a header and a margin added, on
// the coarse grid widened to whole cells and one more in each direction;
// the contained nodes move inside it with positions relative to it.
void onRequestAddComment(EventContext& context, const juce::var& payload)
{
    if (!numbersAreFinite(context, readValue(payload, "position"), {"x", "y"}) ||
        !numbersAreFinite(context, payload, {"width", "height"}))
        return;
    context.beginNamedTransaction("Add Comment");
    juce::ValueTree comment{IDs::Comment};
    const auto id = "comment-" + juce::Uuid().toString();
    comment.setProperty("id", id, nullptr);

    const auto& position = readValue(payload, "position");
    // The selection gets 20 on the left and right and at the bottom, and 50 at the top for the
    // header. A selection at (100, 100) of 300 by 200 becomes a box at (80, 50) of 340 by 270.
    // Values are clamped before the margins are applied.
    const int x = clampToCanvas(readInt(position, "x")) - 20;
    const int y = clampToCanvas(readInt(position, "y")) - 50;
    const int width = clampToCanvas(readInt(payload, "width")) + 40;
    const int height = clampToCanvas(readInt(payload, "height")) + 70;

    int boxX = x, boxY = y, boxWidth = width, boxHeight = height;
    if (gridStep() != 10)
    {
        // Continuing that example, the box starts at (0, 0), and its width is 200 * (2 - 0) + 200
        // = 600; the height comes to 600 as well. The size is measured from the rounded origin,
        // which can lie up to 199 before x, and the extra cell makes up for that shift. The sum is
        // done in double, so it cannot overflow an int.
        const int sx = cellsBelow(x), sy = cellsBelow(y);
        boxX = 200 * sx;
        boxY = 200 * sy;
        boxWidth = 200 * (cellsAbove(boxX + static_cast<double>(width)) - sx) + 200;
        boxHeight = 200 * (cellsAbove(boxY + static_cast<double>(height)) - sy) + 200;
    }

    setNodePositionSnapped(comment, boxX, boxY, nullptr);
    comment.setProperty(IDs::Width, boxWidth, nullptr);
    comment.setProperty(IDs::Height, boxHeight, nullptr);
    comment.setProperty(IDs::Label, "Comment", nullptr);
    comment.setProperty(IDs::Color, "888888", nullptr);
    comment.setProperty(IDs::Collapsed, 0, nullptr);
    // Ties the box to the slot that is selected when it is made.
    comment.setProperty(IDs::selected_slot, context.root[IDs::selected_slot], nullptr);

    // The list is optional; without it the box is created with no members.
    if (auto* object = payload.getDynamicObject();
        object != nullptr && object->hasProperty("containedNodeIds"))
    {
        if (const auto* ids = readValue(payload, "containedNodeIds").getArray())
        {
            for (const auto& element : *ids)
            {
                const auto memberId = element.toString();
                if (memberId.isEmpty())
                    continue;
                auto node = findNodeById(context.root, memberId);
                if (!node.isValid())
                    continue;
                // Subtracting the origin turns a canvas position into one inside the box: a node
                // at X 400 in a box at 200 is stored with 200. Position and parent both go through
                // the undo manager, so one undo restores the two together.
                setNodePositionSnapped(node, canvasProperty(node, IDs::X) - boxX,
                                       canvasProperty(node, IDs::Y) - boxY, &context.undoManager);
                node.setProperty(IDs::ParentComment, id, &context.undoManager);
            }
        }
    }

    auto comments = context.group(IDs::Comments);
    // The box joins the tree in a single undoable append that brings the properties set above with
    // it.
    if (comments.isValid())
        comments.appendChild(comment, &context.undoManager);
    context.fullRefresh("addComment");
}

void onCommentCollapsedChange(EventContext& context, const juce::var& payload)
{
    auto comment = context.findComment(readText(payload, "id"));
    if (comment.isValid())
    {
        context.beginNamedTransaction("Comment Collapse");
        comment.setProperty(IDs::Collapsed, readBool(payload, "collapsed"), &context.undoManager);
    }
    // Sent even when no comment has this id, though in that case no transaction is begun.
    context.fullRefresh("commentCollapsed");
}

// Moves and resizes the box, then re-homes the nodes the page lists: those
// now outside leave it, those now inside join it; one unnamed step.
void onCommentResized(EventContext& context, const juce::var& payload)
{
    // One non-finite number in any listed node refuses the whole message, the box's own move
    // included.
    if (!numbersAreFinite(context, payload, {"x", "y", "width", "height"}) ||
        !numbersAreFiniteInEach(context, readValue(payload, "nodes"), "nodes", {"x", "y"}))
        return;
    context.beginUnnamedTransaction();
    auto comment = context.findComment(readText(payload, "id"));
    if (comment.isValid())
    {
        setNodePositionSnapped(comment, readInt(payload, "x"), readInt(payload, "y"),
                               &context.undoManager);
        comment.setProperty(IDs::Width, clampToCanvas(readInt(payload, "width")),
                            &context.undoManager);
        comment.setProperty(IDs::Height, clampToCanvas(readInt(payload, "height")),
                            &context.undoManager);
    }

    const auto* nodes = readValue(payload, "nodes").getArray();
    // Without listed nodes only the box changes.
    if (nodes == nullptr || nodes->isEmpty())
        return;
    // Opened after the box has its new bounds, since the nodes are re-homed against them, and held
    // until the loop is done.
    BatchScope batch(context);
    auto graph = graphEditContextOf(context);
    for (const auto& entry : *nodes)
        nodeParentChanged(graph, entry);
}

void onCommentLabelChange(EventContext& context, const juce::var& payload)
{
    auto comment = context.findComment(readText(payload, "id"));
    if (!comment.isValid())
        return;
    context.beginUnnamedTransaction();
    // The payload's value is stored without conversion to text, and no refresh follows.
    comment.setProperty(IDs::Label, readValue(payload, "label"), &context.undoManager);
}
} // namespace page_events
