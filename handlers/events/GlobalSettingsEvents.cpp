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

void onSetGlobalSetting(EventContext& context, const juce::var& payload)
{
    if (context.extension.appSettings != nullptr)
        context.extension.appSettings->setGlobalSetting(readText(payload, "key"),
                                                        readValue(payload, "value"));
}
} // namespace page_events
