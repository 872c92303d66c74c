#include "foundation/shared/ConsoleMessage.h"

#include "foundation/host/ReaperApi.h"

void showConsoleMessage(const juce::String& text)
{
    if (ReaperApi::ShowConsoleMsg)
        ReaperApi::ShowConsoleMsg(("[Quorvel] " + text + "\n").toRawUTF8());
}
