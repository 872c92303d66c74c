#pragma once

#include "webview/events/EventFrame.h"

// Automation modes, bypass, lanes and clearing of macro automation.
namespace page_events
{
// "MACRO_AUTOMATION_CHANGED"
void onMacroAutomationChanged(EventContext& context, const juce::var& payload);
// "MACRO_AUTOMATION_BYPASS_CHANGED"
void onMacroAutomationBypassChanged(EventContext& context, const juce::var& payload);
// "MACRO_AUTOMATION_LANE_VISIBLE"
void onMacroAutomationLaneVisible(EventContext& context, const juce::var& payload);
// "MACRO_AUTOMATION_CLEAR"
void onMacroAutomationClear(EventContext& context, const juce::var& payload);
} // namespace page_events
