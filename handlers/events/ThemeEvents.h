#pragma once

#include "handlers/events/EventFrame.h"

// Theme records and files, and the theme editor's native function.
namespace page_events
{
// "themeEditorAction" (native function)
void onThemeEditorAction(EventContext& context, const juce::var& payload);
// "GET_ALL_THEMES"
void onGetAllThemes(EventContext& context, const juce::var& payload);
// "SAVE_THEME_PRESET"
void onSaveThemePreset(EventContext& context, const juce::var& payload);
// "DELETE_THEME_PRESET"
void onDeleteThemePreset(EventContext& context, const juce::var& payload);
// "INIT_FACTORY_THEMES"
void onInitFactoryThemes(EventContext& context, const juce::var& payload);
} // namespace page_events
