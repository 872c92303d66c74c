#include "webview/events/NativeFunctions.h"

namespace page_events
{
void onDebugProjectTree(EventContext&, const juce::var&) {}

void onResizeExtension(EventContext&, const juce::var&) {}

void onRequestAddComponent(EventContext&, const juce::var&) {}

void onComponentAdded(EventContext&, const juce::var&) {}
} // namespace page_events
