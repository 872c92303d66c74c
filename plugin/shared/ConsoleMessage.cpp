#include "modulation/ConsoleMessage.h"

#include "plugin/ReaperApi.h"

void showConsoleMessage(const juce::String& text)
{
    if (ReaperApi::ShowConsoleMsg)
        ReaperApi::ShowConsoleMsg(("[Quorvel] " + text + "\n").toRawUTF8());
}
