#pragma once

#include "foundation/shared/Identifiers.h"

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

// A link entry's id begins with "control-"; whatever its type, such an
// entry is never a source of its own.
inline bool isLinkEntryId(const juce::String& id)
{
    return id.startsWith("control-");
}

// An LFO or envelope node of "Macros" (its type begins with "LFO"), not a
// link entry that took its target's type ("LFO2") when it moved to the top
// of "Macros".
inline bool isModulatorTree(const juce::ValueTree& tree)
{
    return tree.getType().toString().startsWith("LFO") && !isLinkEntryId(idOf(tree));
}
} // namespace GraphTreeNames
