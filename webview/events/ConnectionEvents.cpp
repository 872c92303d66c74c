#include "webview/events/ConnectionEvents.h"

namespace page_events
{
void onUpdateModConnection(EventContext&, const juce::var&) {}

void onUpdateKnobConnection(EventContext&, const juce::var&) {}

void onRequestDeleteItems(EventContext&, const juce::var&) {}
} // namespace page_events
