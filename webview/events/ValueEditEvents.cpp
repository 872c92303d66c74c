#include "webview/events/ValueEditEvents.h"

namespace page_events
{
void onReactParamChanged(EventContext&, const juce::var&) {}

void onKnobValueTextInput(EventContext&, const juce::var&) {}

void onRequestFacingValue(EventContext&, const juce::var&) {}

void onRequestTargetValue(EventContext&, const juce::var&) {}

void onRequestLfoModValues(EventContext&, const juce::var&) {}

void onMacroLabelChanged(EventContext&, const juce::var&) {}

void onKnobLabelChanged(EventContext&, const juce::var&) {}

void onParamEditStarted(EventContext&, const juce::var&) {}

void onParamEditEnded(EventContext&, const juce::var&) {}
} // namespace page_events
