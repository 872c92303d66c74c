#pragma once

#include "handlers/events/EventFrame.h"

// Global settings read and written by the page.
namespace page_events
{
// "GET_GLOBAL_SETTINGS"
void onGetGlobalSettings(EventContext& context, const juce::var& payload);
// "SET_GLOBAL_SETTING"
void onSetGlobalSetting(EventContext& context, const juce::var& payload);
} // namespace page_events
