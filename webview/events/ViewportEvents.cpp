#include "webview/events/ViewportEvents.h"

namespace page_events
{
void onViewportChanged(EventContext&, const juce::var&) {}
} // namespace page_events
