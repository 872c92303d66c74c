/*
 * Adds a new slot to the state tree through the undo manager and returns its id, made from a fresh
 * UUID.
 */
#include "extension/instance/Extension.h"

#include "foundation/shared/Identifiers.h"

namespace
{

juce::Identifier slotType(int number)
{
    return juce::Identifier{"Slot" + juce::String(number)};
}

// The smallest number from 1 upward that no child of `slots` uses as "Slot<n>".
int firstFreeSlotNumber(const juce::ValueTree& slots)
{
    // Gaps are filled first: with Slot1 and Slot3 present the result is 2, so a slot's number can
    // differ from its place in the list.
    int number = 1;
    while (slots.getChildWithName(slotType(number)).isValid())
        ++number;
    return number;
}
} // namespace

juce::String Extension::createSlot()
{
    const auto id = "slot-" + juce::Uuid().toString();

    auto slots = rootTree.getChildWithName(IDs::Slots);
    // Without a "Slots" node nothing is added, yet an id is still returned.
    if (!slots.isValid())
        return id;

    const auto type = slotType(firstFreeSlotNumber(slots));
    juce::ValueTree slot{type};
    slot.setProperty(IDs::id, id, &undoManager);
    slot.setProperty(IDs::Name, type.toString(), &undoManager);
    slot.setProperty(IDs::theme, "cyberpunk", &undoManager);
    slots.appendChild(slot, &undoManager);
    return id;
}
