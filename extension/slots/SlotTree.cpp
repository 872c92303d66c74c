/*
 * Looks up the slot list and the theme in force for the selected slot.
 */
#include "extension/slots/SlotTree.h"

#include "foundation/shared/Identifiers.h"

namespace slot_tree
{
juce::ValueTree slotsOf(const juce::ValueTree& root)
{
    return root.getChildWithName(IDs::Slots);
}

juce::String selectedSlotTheme(const juce::ValueTree& root)
{
    const auto slot =
        slotsOf(root).getChildWithProperty(IDs::id, root[IDs::selected_slot].toString());
    // A present but empty theme still wins; an invalid slot has no properties and falls through.
    if (slot.hasProperty(IDs::theme))
        return slot[IDs::theme].toString();
    return root[IDs::theme].toString();
}
} // namespace slot_tree
