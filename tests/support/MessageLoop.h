#pragma once

// Turns of JUCE's message loop on the test thread, for tests that wait for
// work the plug-in posts to it (timers, async calls, sockets, a browser).

#include <juce_events/juce_events.h>

#include <chrono>
#include <functional>

namespace test_support
{
// Runs the message loop until `done` holds (asked before each turn) or the
// time is up; true when done.
inline bool pumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    return true;
}

// Runs the message loop for the whole duration.
inline void pumpFor(std::chrono::milliseconds duration)
{
    pumpUntil([] { return false; }, duration);
}
} // namespace test_support
