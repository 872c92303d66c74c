#pragma once

#include "handlers/events/EventFrame.h"

// A slot's theme and its always-visible setting.
namespace page_events
{
// "SLOT_VISIBILITY_CHANGED"
void onSlotVisibilityChanged(EventContext& context, const juce::var& payload);
// "SLOT_THEME_CHANGED"
void onSlotThemeChanged(EventContext& context, const juce::var& payload);
} // namespace page_events
