#include "webview/events/PageStartEvents.h"

namespace page_events
{
void onTextInputFocus(EventContext&, const juce::var&) {}

void onTextInputBlur(EventContext&, const juce::var&) {}

void onReactReady(EventContext&, const juce::var&) {}

void onClearCanvas(EventContext&, const juce::var&) {}
} // namespace page_events
