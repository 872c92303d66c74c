#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Names of the state tree that the graph code reads beyond the shared
// identifiers.
namespace GraphTreeNames
{
inline const juce::Identifier id{"id"};
inline const juce::Identifier unAssigned{"UnAssigned"};

// The "id" text of a node of the tree.
inline juce::String idOf(const juce::ValueTree& tree)
{
    return tree[id].toString();
}

// The child of `parent` whose "id" is `nodeId`, or an invalid tree.
inline juce::ValueTree childWithId(const juce::ValueTree& parent, const juce::String& nodeId)
{
    return parent.getChildWithProperty(id, nodeId);
}

// An LFO or envelope node of "Macros" (its type begins with "LFO").
inline bool isModulatorTree(const juce::ValueTree& tree)
{
    return tree.getType().toString().startsWith("LFO");
}
} // namespace GraphTreeNames
