#pragma once

#include <juce_core/juce_core.h>

// Shows "[Quorvel] " + text + "\n" in REAPER's console, when ShowConsoleMsg
// is bound. Message thread.
void showConsoleMessage(const juce::String& text);
