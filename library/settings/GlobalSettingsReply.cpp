#include "library/settings/GlobalSettingsReply.h"

#include "extension/settings/ApplicationSettings.h"
#include "webview/protocol/JsonText.h"
#include "webview/protocol/PageScript.h"

juce::String globalSettingsLoadedScript(const ApplicationSettings& settings)
{
    return base64EventScript("globalSettingsLoaded",
                             json_text::toMultiLineString(settings.getGlobalSettings()));
}
