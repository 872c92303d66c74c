#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace ferrulo::browser
{
// What the page must know before its own scripts run.
struct BootstrapFacts
{
    juce::String socketPath;         // path of the bridge socket, token included
    bool nativeIntegration = false;  // define window.__JUCE__
    juce::StringArray functionNames; // registered native functions
    juce::StringArray eventIds;      // registered event listeners
};

// The script that opens the bridge socket and, with native integration,
// defines window.__JUCE__ (postMessage and the initialisation data the
// front-end library reads). Messages posted before the socket opens wait
// for it; scripts from the native side run in arrival order, once the
// document has been parsed and the page's own scripts have run.
juce::String makeBootstrapScript(const BootstrapFacts& facts);

// The HTML with the script inserted as the first element of its head, so it
// runs before any script of the page.
std::string insertBootstrap(const std::string& html, const juce::String& script);

// A frame from the native side to the page: the id that its result is
// reported under (0 for none), a newline, then the script.
std::string makeScriptFrame(int resultId, const juce::String& script);
} // namespace ferrulo::browser
