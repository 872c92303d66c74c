#pragma once

#include <juce_core/juce_core.h>

// Shows "[Quorvel] " + text + "\n" in REAPER's console, when ShowConsoleMsg
// is bound. Message thread.
void showConsoleMessage(const juce::String& text);

// As showConsoleMessage, but a line given while ShowConsoleMsg is not bound
// yet (the first instance opens its files before the host hands over
// REAPER's functions) is held, in order, until showHeldConsoleMessages shows
// it. Only the first heldConsoleMessageLimit lines are held: a host that is
// not REAPER never binds the console. Any thread.
void showConsoleMessageWhenBound(const juce::String& text);

// Shows each held line once, when ShowConsoleMsg is bound (otherwise keeps
// them). Message thread.
void showHeldConsoleMessages();

constexpr int heldConsoleMessageLimit = 64;
