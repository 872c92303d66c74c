#pragma once

#include "plugin/shared/Identifiers.h"

#include <juce_data_structures/juce_data_structures.h>

// Helpers over the state tree shared by the graph code.
namespace GraphTreeNames
{
// The "id" text of a node of the tree.
inline juce::String idOf(const juce::ValueTree& tree)
{
    return tree[IDs::id].toString();
}

// The child of `parent` whose "id" is `nodeId`, or an invalid tree.
inline juce::ValueTree childWithId(const juce::ValueTree& parent, const juce::String& nodeId)
{
    return parent.getChildWithProperty(IDs::id, nodeId);
}

// An LFO or envelope node of "Macros" (its type begins with "LFO").
inline bool isModulatorTree(const juce::ValueTree& tree)
{
    return tree.getType().toString().startsWith("LFO");
}
} // namespace GraphTreeNames
