#pragma once

#include <juce_core/juce_core.h>

class Extension;

// The page script that announces an available update. Both texts come from
// the network and enter the script only as string literals.
juce::String updateAvailableScript(const juce::String& version, const juce::String& url);

// Message thread: runs the announcement in the page of the instance, when the
// instance still exists and its editor is open; drops it otherwise.
void postUpdateAvailable(const juce::WeakReference<Extension>& extension,
                         const juce::String& version, const juce::String& url);
