#include "extension/instance/Extension.h"
#include "extension/slots/SlotTree.h"
#include "extension/tree/TreeListenerSteps.h"
#include "extension/tree/AnnouncedNodes.h"
#include "foundation/shared/Identifiers.h"

namespace
{
// A knob that an entry points at is placed this far right of the entry.
constexpr int knobOffsetX = 200;

bool pageIsApplyingChange(const Extension& extension)
{
    return isApplyingPageChange(extension.pageUpdates.webView);
}

// The page hears of a node added here at once, unless the full refresh that
// ends the change brings it anyway: a change the page applies, and undo and
// redo, whose refresh carries the nodes where they were. A notice would have
// the page place the node afresh, on the grid and into the comment under it,
// and write that place back.
bool pageNeedsNotice(const Extension& extension)
{
    return !pageIsApplyingChange(extension) && !extension.undoManager.isPerformingUndoRedo();
}

bool slotExists(const juce::ValueTree& root, const juce::var& slotId)
{
    return slot_tree::slotsOf(root).getChildWithProperty(IDs::id, slotId).isValid();
}
} // namespace

void setUpAddedMacroNode(Extension& extension, juce::ValueTree node)
{
    const auto& root = extension.rootTree;
    if (!extension.undoManager.isPerformingUndoRedo())
        node.setProperty(IDs::selected_slot, root[IDs::selected_slot], nullptr);

    if (node.getType() == IDs::UnAssigned)
    {
        if (!extension.undoManager.isPerformingUndoRedo())
            announceAddedNode(extension, node);
        return;
    }

    // The entries of a free link share its id, and the first of them stands
    // for the link; any other node is the one with its id (looking it up
    // would make adding many nodes grow with the square of their number).
    const auto id = node[IDs::id];
    const bool linkEntry = id.toString().startsWith("control");
    const auto first = linkEntry ? node.getParent().getChildWithProperty(IDs::id, id) : node;
    if (first.isValid() && slotExists(root, first[IDs::selected_slot]))
        extension.paramLinkManager.addedMacroIds.add(id.toString());

    if (pageNeedsNotice(extension))
        announceAddedNode(extension, node);
}

void setUpAddedNestedNode(Extension& extension, juce::ValueTree node)
{
    // Undo and redo bring an entry back as it was, in its own slot.
    if (!extension.undoManager.isPerformingUndoRedo())
    {
        node.setProperty(IDs::theme, node.getParent()[IDs::theme], nullptr);
        node.setProperty(IDs::selected_slot, extension.rootTree[IDs::selected_slot], nullptr);
    }

    auto knob = extension.paramsTree.getChildWithName(node.getType());
    if (!knob.isValid())
        return;

    if (!knob.hasProperty(IDs::X))
    {
        if (!pageIsApplyingChange(extension))
            knob.setProperty(IDs::theme, node[IDs::theme], &extension.undoManager);
        const auto& parts = instanceParts();
        if (parts.canvasProperty != nullptr && parts.setNodePositionSnapped != nullptr)
            parts.setNodePositionSnapped(knob, parts.canvasProperty(node, IDs::X, 0) + knobOffsetX,
                                         parts.canvasProperty(node, IDs::Y, 0),
                                         &extension.undoManager);
    }
    if (pageNeedsNotice(extension))
        announceAddedNode(extension, knob);
}
