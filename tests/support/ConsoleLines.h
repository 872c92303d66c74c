#pragma once

// What the plug-in shows in REAPER's console while the object lives, in a
// test process that has no simulated project bound: REAPER's console
// function is replaced by a recorder, and the earlier binding put back.
// Message thread, one at a time.

#include "foundation/host/ReaperApi.h"

#include <atomic>
#include <string>
#include <vector>

namespace test_support
{
class ConsoleLines
{
public:
    ConsoleLines() : bound(entry().exchange(reinterpret_cast<void*>(&record))) { lines().clear(); }
    ~ConsoleLines() { entry().store(bound); }

    ConsoleLines(const ConsoleLines&) = delete;
    ConsoleLines& operator=(const ConsoleLines&) = delete;

    // Every text shown so far, in order.
    std::vector<std::string> take()
    {
        auto taken = std::move(lines());
        lines().clear();
        return taken;
    }

private:
    static std::atomic<void*>& entry()
    {
        return reaper_api::entries[reaper_api::index::ShowConsoleMsg];
    }

    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> shown;
        return shown;
    }

    static void record(const char* text) { lines().emplace_back(text); }

    void* bound;
};
} // namespace test_support
