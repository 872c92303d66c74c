#pragma once

#include "webview/events/EventFrame.h"

// Slot commands: select, add, remove, rename, reorder, refresh.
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
