#pragma once

// Link entries of the "Macros" tree. A link from a macro, LFO or envelope is
// one entry per target, all sharing the link's "control-" id, each typed as
// its target ("Param3", "Macro2", ...) or "UnAssigned". Entries sit directly
// under "Macros" or one level below one of its children. Message thread.

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

using NodeChooser = std::function<bool(const juce::ValueTree&)>;

// An entry: its "id" begins with "control", or its type is "UnAssigned".
bool isLinkEntry(const juce::ValueTree& node);
// A node whose "id" begins with "control".
bool isControlNode(const juce::ValueTree& node);

// The children of `tree` that `chooser` picks, in child order, followed by
// every grandchild of `tree` (each child's children in order), picked or not.
std::vector<juce::ValueTree> collectControlNodes(const juce::ValueTree& tree,
                                                 const NodeChooser& chooser);

// The entries that point at one target: the nodes of
// collectControlNodes(tree, isControlNode) whose type is `type`.
std::vector<juce::ValueTree> collectLinkEntriesOfType(const juce::ValueTree& tree,
                                                      const juce::Identifier& type);

// All entries of one link: the nodes of collectControlNodes(tree,
// isLinkEntry) whose "id" is `id`.
std::vector<juce::ValueTree> collectNodesWithId(const juce::ValueTree& tree,
                                                const juce::String& id);

// Puts an "UnAssigned" entry with the entry's properties (its "Text" empty,
// no "destProp") last under the entry's parent, then removes the entry.
void replaceWithUnassigned(juce::ValueTree entry, juce::UndoManager* undoManager);

// After `target` left the graph: each entry of `macros` that points at it is
// removed when its link has other entries, else replaced by an unassigned
// one, so the link itself survives.
void removeTargetLinkEntries(const juce::ValueTree& macros, const juce::ValueTree& target,
                             juce::UndoManager* undoManager);
