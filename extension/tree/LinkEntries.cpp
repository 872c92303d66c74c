/*
 * Finds link entries on the two levels below a tree and removes them or swaps them for unassigned
 * ones. Both lookups gather candidates through collectControlNodes and then filter them by type or
 * by id. The lists hold handles onto shared nodes, so a removal made while walking one list shows
 * in the nodes themselves and in later lookups.
 */
#include "extension/tree/LinkEntries.h"

#include "foundation/shared/Identifiers.h"

namespace
{

bool hasControlId(const juce::ValueTree& node)
{
    return node[IDs::id].toString().startsWith("control");
}

template <typename Keep>
std::vector<juce::ValueTree> filtered(std::vector<juce::ValueTree> nodes, Keep&& keep)
{
    std::erase_if(nodes, [&](const juce::ValueTree& node) { return !keep(node); });
    return nodes;
}
} // namespace

bool isLinkEntry(const juce::ValueTree& node)
{
    return hasControlId(node) || node.getType() == IDs::UnAssigned;
}

bool isControlNode(const juce::ValueTree& node)
{
    return hasControlId(node);
}

std::vector<juce::ValueTree> collectControlNodes(const juce::ValueTree& tree,
                                                 const NodeChooser& chooser)
{
    std::vector<juce::ValueTree> nodes;
    for (const auto& child : tree)
        if (chooser(child))
            nodes.push_back(child);
    for (const auto& child : tree)
        for (const auto& grandchild : child)
            nodes.push_back(grandchild);
    return nodes;
}

std::vector<juce::ValueTree> collectLinkEntriesOfType(const juce::ValueTree& tree,
                                                      const juce::Identifier& type)
{
    // Grandchildren arrive unpicked, so one of the right type is returned even if its id does not
    // begin with "control".
    return filtered(collectControlNodes(tree, isControlNode),
                    [&](const juce::ValueTree& node) { return node.getType() == type; });
}

std::vector<juce::ValueTree> collectNodesWithId(const juce::ValueTree& tree, const juce::String& id)
{
    return filtered(collectControlNodes(tree, isLinkEntry),
                    [&](const juce::ValueTree& node) { return node[IDs::id].toString() == id; });
}

void replaceWithUnassigned(juce::ValueTree entry, juce::UndoManager* undoManager)
{
    auto parent = entry.getParent();
    juce::ValueTree unassigned{IDs::UnAssigned};
    // Copying comes first, since it would bring "Text" and "destProp" back. The new node is not in
    // the tree yet, so these edits need no undo; only the append and the removal go through the
    // manager.
    unassigned.copyPropertiesFrom(entry, nullptr);
    unassigned.setProperty(IDs::Text, juce::String(), nullptr);
    unassigned.removeProperty(IDs::destProp, nullptr);
    parent.appendChild(unassigned, undoManager);
    parent.removeChild(entry, undoManager);
}

void removeTargetLinkEntries(const juce::ValueTree& macros, const juce::ValueTree& target,
                             juce::UndoManager* undoManager)
{
    for (auto& entry : collectLinkEntriesOfType(macros, target.getType()))
    {
        if (!entry.getParent().isValid())
            continue; // already taken out while an earlier entry went
        const auto id = entry[IDs::id].toString();
        // Counted afresh for each entry. If a link has two entries and both point at the target,
        // the first sees 2 and is removed, then the second sees 1 and is replaced.
        if (collectNodesWithId(macros, id).size() > 1)
            entry.getParent().removeChild(entry, undoManager);
        else
            replaceWithUnassigned(entry, undoManager);
    }
}
