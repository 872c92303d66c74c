#include "extension/SlotTree.h"

#include "plugin/Identifiers.h"

namespace slot_tree
{
juce::ValueTree slotsOf(const juce::ValueTree& root)
{
    return root.getChildWithName(IDs::Slots);
}
} // namespace slot_tree
