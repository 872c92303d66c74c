/*
 * Walks the list front to back comparing ids, so of duplicates the earliest wins.
 */
#include "modulation/modulators/ModulatorLookup.h"

ModulatorNode* firstModulatorNodeWithId(const juce::OwnedArray<ModulatorNode>& nodes,
                                        const juce::String& id)
{
    for (auto* node : nodes)
        if (node->id == id)
            return node;
    return nullptr;
}
