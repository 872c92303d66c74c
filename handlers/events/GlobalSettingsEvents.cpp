#include "handlers/events/GlobalSettingsEvents.h"

#include "extension/instance/Extension.h"
#include "editing/library/settings/GlobalSettingsReply.h"

namespace page_events
{
void onGetGlobalSettings(EventContext& context, const juce::var&)
{
    if (context.extension.appSettings != nullptr)
        context.runInPage(globalSettingsLoadedScript(*context.extension.appSettings));
}

// A value that was not stored is in the page's copy of the settings all the
// same: the page is sent the settings as they are held.
void onSetGlobalSetting(EventContext& context, const juce::var& payload)
{
    auto& settings = context.extension.appSettings;
    if (settings != nullptr &&
        !settings->setGlobalSetting(readText(payload, "key"), readValue(payload, "value")))
        context.runInPage(globalSettingsLoadedScript(*settings));
}
} // namespace page_events
