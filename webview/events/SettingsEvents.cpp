#include "webview/events/SettingsEvents.h"

namespace page_events
{
void onControlRangeChanged(EventContext&, const juce::var&) {}

void onControlSkewChanged(EventContext&, const juce::var&) {}

void onControlModDepthChanged(EventContext&, const juce::var&) {}

void onControlSettingChanged(EventContext&, const juce::var&) {}

void onNodeSettingChanged(EventContext&, const juce::var&) {}

void onMacroColorChanged(EventContext&, const juce::var&) {}

void onThemeChanged(EventContext&, const juce::var&) {}

void onNodeThemeChanged(EventContext&, const juce::var&) {}
} // namespace page_events
