#pragma once

// The slot list of a state tree. A slot's "TrackGUID" is the GUID text of its
// track (foundation/host/GuidText.h); absent or empty while the slot has no track,
// written without undo.
// A slot node is a child of the root's "Slots" node, typed "Slot<n>"; the
// child order is the slot order.

#include <juce_data_structures/juce_data_structures.h>

namespace slot_tree
{
// The root's first "Slots" child; invalid when there is none.
juce::ValueTree slotsOf(const juce::ValueTree& root);

// The theme of the slot the root's "selected_slot" names; the root's theme
// when that slot has none or no slot has that id.
juce::String selectedSlotTheme(const juce::ValueTree& root);
} // namespace slot_tree
