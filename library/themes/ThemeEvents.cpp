#include "library/themes/ThemeEvents.h"

namespace page_events
{
// The one native function that answers the page: every call completes once.
void onThemeEditorAction(EventContext& context, const juce::var&)
{
    context.complete({});
}

void onGetAllThemes(EventContext&, const juce::var&) {}

void onSaveThemePreset(EventContext&, const juce::var&) {}

void onDeleteThemePreset(EventContext&, const juce::var&) {}

void onInitFactoryThemes(EventContext&, const juce::var&) {}
} // namespace page_events
