#pragma once

#include "handlers/events/EventFrame.h"

// Global settings read and written by the page.
namespace page_events
{
// "GET_GLOBAL_SETTINGS"
void onGetGlobalSettings(EventContext& context, const juce::var& payload);
// "SET_GLOBAL_SETTING"; a value that is not stored is answered with the
// settings as they are held ("globalSettingsLoaded").
void onSetGlobalSetting(EventContext& context, const juce::var& payload);
} // namespace page_events
