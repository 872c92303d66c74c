/*
 * Builds small graphs straight in the tree of a live Extension and reads them back for the checks.
 * The add functions pass a null undo manager and raise `extension.listenerGuard` while they write,
 * so each node is given its slot, theme and id by hand before it is appended. The lookups walk the
 * whole tree from `root`, and the undo helpers work on the Extension's own undo manager. The
 * constructor has to connect the recording page and clear the history before a test body runs.
 */
#include "GraphEditFixture.h"

#include "handlers/events/EventFrame.h"
#include "support/StateTrees.h"
#include "foundation/shared/Identifiers.h"

namespace
{

// Depth first, a parent before its children, which gives tree order. The tree passed in is not
// itself tested, only what lies below it.
void collectWithId(const juce::ValueTree& tree, const juce::String& id,
                   juce::Array<juce::ValueTree>& found)
{
    for (const auto& child : tree)
    {
        // A missing property reads as empty text, so without `hasProperty` a search for "" would
        // also match nodes that have no id.
        if (child.hasProperty(IDs::id) && child[IDs::id].toString() == id)
            found.add(child);
        collectWithId(child, id, found);
    }
}

} // namespace

// The members initialise in the order the header declares them, and each reads earlier ones:
// `extension` needs `page`, and `params` needs `extension`. The trees are handles to the live
// nodes, while `slotId` is a copy of the text and stays as it is if a test selects another slot.
GraphEdit::GraphEdit()
    : extension(*page.extension), context(graphEditContextOf(page)), root(extension.rootTree),
      params(extension.paramsTree), macros(extension.macrosTree),
      comments(root.getChildWithName(IDs::Comments)), slotId(root[IDs::selected_slot].toString())
{
    extension.pageUpdates.webView = &page;
    clearHistory();
}

namespace
{
juce::ValueTree makeNode(const juce::String& type, const juce::String& id, int x, int y,
                         const juce::String& slotId)
{
    juce::ValueTree node{type};
    node.setProperty(IDs::X, x, nullptr);
    node.setProperty(IDs::Y, y, nullptr);
    node.setProperty(IDs::id, id, nullptr);
    node.setProperty(IDs::theme, "cyberpunk", nullptr);
    // New nodes get this stamp from a listener, which is muted here, so it is written by hand.
    node.setProperty(IDs::selected_slot, slotId, nullptr);
    return node;
}
} // namespace

juce::ValueTree GraphEdit::addMacro(const juce::String& id, const juce::String& type, int x, int y)
{
    const juce::ScopedValueSetter<bool> quiet(extension.listenerGuard, true);
    auto macro = makeNode(type, id, x, y, slotId);
    macro.setProperty(IDs::Value, 0.5, nullptr);
    macro.setProperty(IDs::Text, "Macro", nullptr);
    macros.appendChild(macro, nullptr);
    return macro;
}

juce::ValueTree GraphEdit::addLfo(const juce::String& id, const juce::String& type, int x, int y,
                                  bool envelope)
{
    const juce::ScopedValueSetter<bool> quiet(extension.listenerGuard, true);
    auto lfo = makeNode(type, id, x, y, slotId);
    lfo.setProperty(IDs::Text, envelope ? "ENV" : "LFO", nullptr);
    // A zigzag of five points, "Anchor0" to "Anchor4".
    lfo.appendChild(
        state_trees::modulatorProps(
            envelope, {}, {{0.0, 0.5}, {0.25, 1.0}, {0.5, 0.5}, {0.75, 1.0}, {1.0, 0.5}}, 0),
        nullptr);
    macros.appendChild(lfo, nullptr);
    return lfo;
}

juce::ValueTree GraphEdit::addKnob(const juce::String& id, const juce::String& type, int x, int y)
{
    const juce::ScopedValueSetter<bool> quiet(extension.listenerGuard, true);
    auto knob = makeNode(type, id, x, y, slotId);
    knob.setProperty(IDs::Text, "Cutoff of " + id, nullptr);
    knob.setProperty(IDs::BaseValue, 0.25, nullptr);
    params.appendChild(knob, nullptr);
    return knob;
}

juce::ValueTree GraphEdit::addEntry(juce::ValueTree parent, const juce::String& linkId,
                                    const juce::String& type, int x, int y)
{
    const juce::ScopedValueSetter<bool> quiet(extension.listenerGuard, true);
    auto entry = makeNode(type, linkId, x, y, slotId);
    entry.setProperty(IDs::Text, type == "UnAssigned" ? "" : "Control", nullptr);
    entry.setProperty(IDs::ModDepth, 0.75, nullptr);
    entry.setProperty(IDs::Skew, 0.3, nullptr);
    entry.setProperty(IDs::Direction, 1, nullptr);
    entry.setProperty(IDs::Bypass, 0, nullptr);
    entry.setProperty(IDs::Bipolar, 1, nullptr);
    parent.appendChild(entry, nullptr);
    return entry;
}

juce::ValueTree GraphEdit::addComment(const juce::String& id, int x, int y)
{
    const juce::ScopedValueSetter<bool> quiet(extension.listenerGuard, true);
    juce::ValueTree comment{IDs::Comment};
    comment.setProperty(IDs::id, id, nullptr);
    comment.setProperty(IDs::X, x, nullptr);
    comment.setProperty(IDs::Y, y, nullptr);
    comment.setProperty(IDs::Text, "Group", nullptr);
    comments.appendChild(comment, nullptr);
    return comment;
}

// Unlike the add functions this does not raise the listener guard, so moving a node that is
// already in the tree is notified as usual.
void GraphEdit::putInComment(juce::ValueTree node, const juce::String& commentId, int x, int y)
{
    node.setProperty(IDs::X, x, nullptr);
    node.setProperty(IDs::Y, y, nullptr);
    node.setProperty(IDs::ParentComment, commentId, nullptr);
}

void GraphEdit::clearHistory()
{
    extension.undoManager.clearUndoHistory();
    // Clearing the history does not drop a name already given to a step that has no change yet;
    // this replaces such a name with an empty one.
    extension.undoManager.beginNewTransaction();
}

juce::StringArray GraphEdit::undoSteps() const
{
    // JUCE lists the newest step first, hence the reversal. A step that was begun but holds no
    // change is not listed.
    auto steps = extension.undoManager.getUndoDescriptions();
    std::reverse(steps.begin(), steps.end());
    return steps;
}

juce::Array<juce::ValueTree> GraphEdit::nodesWithId(const juce::String& id) const
{
    juce::Array<juce::ValueTree> found;
    collectWithId(root, id, found);
    return found;
}

juce::ValueTree GraphEdit::only(const juce::String& id) const
{
    const auto found = nodesWithId(id);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. With
    // duplicates the test fails and the first match is still returned.
    EXPECT_EQ(found.size(), 1) << id;
    return found.isEmpty() ? juce::ValueTree() : found.getFirst();
}

juce::StringArray GraphEdit::childTypes(const juce::ValueTree& tree)
{
    juce::StringArray types;
    for (const auto& child : tree)
        types.add(child.getType().toString());
    return types;
}

juce::var GraphEdit::payload(std::initializer_list<std::pair<const char*, juce::var>> keys)
{
    // The `var` returned below holds a counted reference and so owns the object; nothing deletes
    // it by hand.
    auto* object = new juce::DynamicObject();
    for (const auto& [key, value] : keys)
        object->setProperty(key, value);
    return juce::var(object);
}
