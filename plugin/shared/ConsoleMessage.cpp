/*
 * Prints one prefixed line to REAPER's console, or nothing while ShowConsoleMsg is unbound.
 */
#include "plugin/shared/ConsoleMessage.h"

#include "plugin/host/ReaperApi.h"

void showConsoleMessage(const juce::String& text)
{
    if (ReaperApi::ShowConsoleMsg)
        ReaperApi::ShowConsoleMsg(("[Quorvel] " + text + "\n").toRawUTF8());
}
