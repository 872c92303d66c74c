#pragma once

#include "handlers/events/EventFrame.h"

// Slot commands: select, add, remove, rename, reorder, refresh.

class Extension;

// Puts the slot tracks below the host track in the order of "Slots" and
// redraws REAPER's track list and arrange view; after a reorder and after
// its undo or redo.
void applySlotTrackOrder(Extension& extension);

namespace page_events
{
// "SLOT_SELECTED"
void onSlotSelected(EventContext& context, const juce::var& payload);
// "ADD_SLOT"
void onAddSlot(EventContext& context, const juce::var& payload);
// "SLOT_REMOVED"
void onSlotRemoved(EventContext& context, const juce::var& payload);
// "SLOT_RENAMED"
void onSlotRenamed(EventContext& context, const juce::var& payload);
// "SLOTS_REORDERED"
void onSlotsReordered(EventContext& context, const juce::var& payload);
// "REFRESH"
void onRefresh(EventContext& context, const juce::var& payload);
} // namespace page_events
