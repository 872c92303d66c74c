/*
 * Moves one node between canvas and comment box: look it up, begin an undo step if needed, then
 * write position and parent.
 */
#include "editing/graph/NodeParent.h"
#include "modulation/undo/OutsideEdits.h"

#include "editing/graph/NodeLookup.h"
#include "editing/graph/NodePlacement.h"
#include "foundation/shared/Identifiers.h"

void nodeParentChanged(GraphEditContext& context, const juce::var& entry)
{
    const auto nodeId = entry["nodeId"].toString();
    const auto parentComment = entry["parentComment"].toString();
    const int x = (int)entry["x"];
    const int y = (int)entry["y"];

    auto node = findNodeById(context.root, nodeId);
    if (!node.isValid())
        return;
    // Beginning a step inside a batch would split the batch into several undos.
    if (!context.batchInProgress)
        OutsideEdits::beginStep(context.undoManager, "Node Parent Changed");

    auto* undo = &context.undoManager;
    // X and Y are counted from the parent box, so position and parent must change in the same
    // step.
    setNodePositionSnapped(node, x, y, undo);
    if (parentComment.isNotEmpty())
        node.setProperty(IDs::ParentComment, parentComment, undo);
    else
        node.removeProperty(IDs::ParentComment, undo);
}
