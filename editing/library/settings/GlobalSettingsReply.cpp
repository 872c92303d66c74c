#include "editing/library/settings/GlobalSettingsReply.h"

#include "extension/settings/ApplicationSettings.h"
#include "pagechannel/protocol/JsonText.h"
#include "pagechannel/protocol/PageScript.h"

juce::String globalSettingsLoadedScript(const ApplicationSettings& settings)
{
    return base64EventScript("globalSettingsLoaded",
                             json_text::toMultiLineString(settings.getGlobalSettings()));
}
