#pragma once

#include "handlers/events/EventFrame.h"

// Link and node settings (range, skew, depth, flags, colour) and themes on
// the whole editor and on nodes.
namespace page_events
{
// "CONTROL_RANGE_CHANGED"
void onControlRangeChanged(EventContext& context, const juce::var& payload);
// "CONTROL_SKEW_CHANGED"
void onControlSkewChanged(EventContext& context, const juce::var& payload);
// "CONTROL_MOD_DEPTH_CHANGED"
void onControlModDepthChanged(EventContext& context, const juce::var& payload);
// "CONTROL_SETTING_CHANGED"
void onControlSettingChanged(EventContext& context, const juce::var& payload);
// "NODE_SETTING_CHANGED"
void onNodeSettingChanged(EventContext& context, const juce::var& payload);
// "MACRO_COLOR_CHANGED"
void onMacroColorChanged(EventContext& context, const juce::var& payload);
// "THEME_CHANGED"
void onThemeChanged(EventContext& context, const juce::var& payload);
// "NODE_THEME_CHANGED"
void onNodeThemeChanged(EventContext& context, const juce::var& payload);
} // namespace page_events
