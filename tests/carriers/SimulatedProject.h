#pragma once

// A simulated REAPER with a temporary resource folder, bound into the
// plug-in's REAPER function table as the host would bind it. Tests may
// unbind single functions or put spies in front of them; everything is put
// back when the test ends.

#include "platform/reaper/SimulatedReaper.h"
#include "plugin/host/ReaperApi.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class SimulatedProject : public ::testing::Test
{
protected:
    SimulatedProject()
    {
        const bool bound =
            ReaperApi::bindAll([this](const char* name) { return sim.getReaperApi(name); });
        EXPECT_TRUE(bound);
    }

    ~SimulatedProject() override { restoreEntries(); }

    // Puts back every entry replaced so far.
    void restoreEntries()
    {
        for (auto it = replaced.rbegin(); it != replaced.rend(); ++it)
            reaper_api::entries[it->first].store(it->second);
        replaced.clear();
    }

    // Makes one entry of the function table answer null (unbound) or point
    // at a replacement, for the rest of the test.
    void replaceEntry(std::size_t index, void* function)
    {
        replaced.emplace_back(index, reaper_api::entries[index].load());
        reaper_api::entries[index].store(function);
    }
    void unbind(std::size_t index) { replaceEntry(index, nullptr); }

    template <typename Fn> Fn simFunction(const char* name) const { return sim.function<Fn>(name); }

    TemporaryFolder resource;
    simreaper::SimulatedReaper sim{resource.path()};

private:
    std::vector<std::pair<std::size_t, void*>> replaced;
};
