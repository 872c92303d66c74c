#include "webview/events/AutomationEvents.h"

namespace page_events
{
void onMacroAutomationChanged(EventContext&, const juce::var&) {}

void onMacroAutomationBypassChanged(EventContext&, const juce::var&) {}

void onMacroAutomationLaneVisible(EventContext&, const juce::var&) {}

void onMacroAutomationClear(EventContext&, const juce::var&) {}
} // namespace page_events
