#include "library/settings/GlobalSettingsEvents.h"

namespace page_events
{
void onGetGlobalSettings(EventContext&, const juce::var&) {}

void onSetGlobalSetting(EventContext&, const juce::var&) {}
} // namespace page_events
