/*
 * Sends prefixed lines to REAPER's console, or parks them in a process-wide list under a lock
 * until the console function is bound and the held lines are asked for.
 */
#include "foundation/shared/ConsoleMessage.h"

#include "foundation/host/ReaperApi.h"

namespace
{
struct HeldLines
{
    juce::CriticalSection lock;
    juce::StringArray lines;
};

HeldLines& heldLines()
{
    static HeldLines held;
    return held;
}
} // namespace

void showConsoleMessage(const juce::String& text)
{
    if (ReaperApi::ShowConsoleMsg)
        ReaperApi::ShowConsoleMsg(("[Quorvel] " + text + "\n").toRawUTF8());
}

void showConsoleMessageWhenBound(const juce::String& text)
{
    if (ReaperApi::ShowConsoleMsg)
    {
        showConsoleMessage(text);
        return;
    }
    auto& held = heldLines();
    const juce::ScopedLock scoped(held.lock);
    if (held.lines.size() < heldConsoleMessageLimit)
        held.lines.add(text);
}

void showHeldConsoleMessages()
{
    if (!ReaperApi::ShowConsoleMsg)
        return;
    juce::StringArray lines;
    {
        auto& held = heldLines();
        const juce::ScopedLock scoped(held.lock);
        // The swap empties the shared list, so no line is shown twice, and REAPER is called only
        // after the lock is released.
        lines.swapWith(held.lines);
    }
    for (const auto& line : lines)
        showConsoleMessage(line);
}
