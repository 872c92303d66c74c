#pragma once

#include <juce_core/juce_core.h>

class ApplicationSettings;

// The script that answers the page's request for the global settings: the
// window event "globalSettingsLoaded" whose detail is the Base64 text of the
// settings object (ApplicationSettings::getGlobalSettings) as multi-line
// JSON in UTF-8.
juce::String globalSettingsLoadedScript(const ApplicationSettings& settings);
