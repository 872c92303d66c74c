#include "editing/graph/DeleteItems.h"
#include "modulation/undo/OutsideEdits.h"

#include "extension/tree/LinkEntries.h"
#include "editing/graph/NodePlacement.h"
#include "foundation/shared/Identifiers.h"

namespace
{

struct Groups
{
    juce::ValueTree params, macros, comments;
};

Groups groupsOf(const juce::ValueTree& root)
{
    return {root.getChildWithName(IDs::Params), root.getChildWithName(IDs::Macros),
            root.getChildWithName(IDs::Comments)};
}

void removeFromParent(juce::ValueTree node, juce::UndoManager* undo)
{
    auto parent = node.getParent();
    parent.removeChild(node, undo);
}

// A copy goes up: what the tree listener gives a node new to "Macros" (its
// slot, without undo) stays off the entry that an undo puts back. Without a
// source the link drives nothing, and the offset it kept in an envelope's
// stage goes out of the stage with it: the copy keeps none, or a source
// given to it again would take that offset for its own without putting it
// in.
void moveToTopLevel(juce::ValueTree entry, juce::ValueTree macros, juce::UndoManager* undo)
{
    auto moved = entry.createCopy();
    moved.removeProperty(IDs::StageOffset, nullptr);
    removeFromParent(entry, undo);
    macros.appendChild(moved, undo);
}

void deleteKnob(const Groups& groups, const juce::String& id, juce::UndoManager* undo)
{
    auto knob = groups.params.getChildWithProperty(IDs::id, id);
    if (!knob.isValid())
        return;
    removeTargetLinkEntries(groups.macros, knob, undo);
    juce::ValueTree(groups.params).removeChild(knob, undo);
}

void deleteLink(const Groups& groups, const juce::String& id, juce::UndoManager* undo)
{
    for (const auto& entry : collectNodesWithId(groups.macros, id))
        removeFromParent(entry, undo);
}

// The node's own link entries stay as links without a source.
void deleteSource(const Groups& groups, const juce::String& id, juce::UndoManager* undo)
{
    auto source = groups.macros.getChildWithProperty(IDs::id, id);
    if (!source.isValid())
        return;
    removeTargetLinkEntries(groups.macros, source, undo);
    for (int i = source.getNumChildren(); --i >= 0;)
    {
        const auto child = source.getChild(i);
        if (child.getType() != IDs::Props)
            moveToTopLevel(child, groups.macros, undo);
    }
    juce::ValueTree(groups.macros).removeChild(source, undo);
}

void deleteComment(const Groups& groups, const juce::String& id, juce::UndoManager* undo)
{
    auto comment = groups.comments.getChildWithProperty(IDs::id, id);
    if (!comment.isValid())
        return;
    const detachFromDeletedComment detach{comment[IDs::id].toString(),
                                          canvasProperty(comment, IDs::X),
                                          canvasProperty(comment, IDs::Y), undo};
    for (const auto& knob : groups.params)
        detach(knob);
    for (const auto& node : groups.macros)
        detach(node);
    for (const auto& node : groups.macros)
        for (const auto& child : node)
            detach(child);
    juce::ValueTree(groups.comments).removeChild(comment, undo);
}

void deleteNode(const Groups& groups, const juce::String& id, juce::UndoManager* undo)
{
    if (id.startsWith("knob"))
        deleteKnob(groups, id, undo);
    else if (id.startsWith("control"))
        deleteLink(groups, id, undo);
    else if (id.startsWith("macro") || id.startsWith("lfo"))
        deleteSource(groups, id, undo);
    else if (id.startsWith("comment"))
        deleteComment(groups, id, undo);
}

void cutEdge(const Groups& groups, const juce::String& source, const juce::String& target,
             juce::UndoManager* undo)
{
    if (target.startsWith("control"))
    {
        // From a source to a link: the link loses its source.
        for (const auto& entry : collectNodesWithId(groups.macros, target))
            moveToTopLevel(entry, groups.macros, undo);
        return;
    }

    // From a link to its target: the link's entries toward it go unassigned.
    auto targetNode = groups.params.getChildWithProperty(IDs::id, target);
    if (!targetNode.isValid())
        targetNode = groups.macros.getChildWithProperty(IDs::id, target);
    if (!targetNode.isValid())
        return;
    for (const auto& entry : collectNodesWithId(groups.macros, source))
        if (entry.getType() == targetNode.getType())
            replaceWithUnassigned(entry, undo);
}
} // namespace

void detachFromDeletedComment::operator()(juce::ValueTree node) const
{
    if (node[IDs::ParentComment].toString() != commentId)
        return;
    setNodePositionSnapped(node, canvasProperty(node, IDs::X) + commentX,
                           canvasProperty(node, IDs::Y) + commentY, undoManager);
    node.removeProperty(IDs::ParentComment, undoManager);
}

void requestDeleteItems(GraphEditContext& context, const juce::var& payload)
{
    const juce::ScopedValueSetter<bool> guard(context.structuralChangeGuard, true);
    OutsideEdits::beginStep(context.undoManager, "Delete");
    auto* undo = &context.undoManager;
    const auto groups = groupsOf(context.root);

    if (payload.hasProperty("nodes"))
    {
        if (const auto* nodes = payload["nodes"].getArray())
            for (const auto& node : *nodes)
                deleteNode(groups, node["id"].toString(), undo);
    }
    else if (payload.hasProperty("source"))
    {
        cutEdge(groups, payload["source"].toString(), payload["target"].toString(), undo);
    }

    context.fullRefresh("requestDeleteItems");
}
