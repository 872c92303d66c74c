#include "webview/events/SlotEvents.h"

namespace page_events
{
void onSlotSelected(EventContext&, const juce::var&) {}

void onAddSlot(EventContext&, const juce::var&) {}

void onSlotRemoved(EventContext&, const juce::var&) {}

void onSlotRenamed(EventContext&, const juce::var&) {}

void onSlotsReordered(EventContext&, const juce::var&) {}

void onRefresh(EventContext&, const juce::var&) {}
} // namespace page_events
