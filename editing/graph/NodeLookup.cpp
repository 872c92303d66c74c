/*
 * Resolves an id to a tree node, the id's prefix deciding which branch is searched and how deep.
 */
#include "editing/graph/NodeLookup.h"

#include "extension/tree/LinkEntries.h"
#include "foundation/shared/Identifiers.h"

namespace
{
} // namespace

juce::ValueTree findControlById(const juce::ValueTree& tree, const juce::String& id)
{
    if (id.isEmpty())
        return {};
    const auto entries = collectNodesWithId(tree, id);
    return entries.empty() ? juce::ValueTree() : entries.front();
}

juce::ValueTree findNodeById(const juce::ValueTree& root, const juce::String& id)
{
    if (id.startsWith("knob"))
        return root.getChildWithName(IDs::Params).getChildWithProperty(IDs::id, id);
    const auto macros = root.getChildWithName(IDs::Macros);
    // Link entries can sit below a source, where the search of direct children further down would
    // miss them.
    if (id.startsWith("control"))
        return findControlById(macros, id);
    return macros.getChildWithProperty(IDs::id, id);
}
