#include "webview/events/SlotThemeEvents.h"

namespace page_events
{
void onSlotVisibilityChanged(EventContext&, const juce::var&) {}

void onSlotThemeChanged(EventContext&, const juce::var&) {}
} // namespace page_events
