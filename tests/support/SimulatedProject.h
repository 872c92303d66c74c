#pragma once

// A simulated REAPER project with a temporary resource folder, bound into
// the plug-in's process-wide REAPER function table as the host would bind
// it, with small helpers to build and read the project as the plug-in sees
// it. Tests may unbind single functions or put spies in front of them;
// everything is put back when the test ends.

#include "foundation/host/GuidText.h"
#include "platform/reaper/SimulatedReaper.h"
#include "foundation/host/ReaperApi.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

inline const std::string pluginFxName = "VST3: Ferrulo (Quorvel)";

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

    MediaTrack* track(int index) const { return ReaperApi::GetTrack(nullptr, index); }
    int trackCount() const { return ReaperApi::CountTracks(nullptr); }
    double info(MediaTrack* t, const char* key) const
    {
        return ReaperApi::GetMediaTrackInfo_Value(t, key);
    }
    void setInfo(MediaTrack* t, const char* key, double value) const
    {
        ReaperApi::SetMediaTrackInfo_Value(t, key, value);
    }
    std::string name(MediaTrack* t) const
    {
        char buffer[512] = {};
        ReaperApi::GetSetMediaTrackInfo_String(t, "P_NAME", buffer, false);
        return buffer;
    }
    // Track names in track order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (int i = 0; i < trackCount(); ++i)
            result.push_back(name(track(i)));
        return result;
    }
    std::vector<std::string> fxNames(MediaTrack* t) const
    {
        std::vector<std::string> result;
        for (int fx = 0; fx < ReaperApi::TrackFX_GetCount(t); ++fx)
        {
            char buffer[256] = {};
            ReaperApi::TrackFX_GetFXName(t, fx, buffer, sizeof(buffer));
            result.push_back(buffer);
        }
        return result;
    }
    int addFx(MediaTrack* t, const std::string& fxName) const
    {
        return ReaperApi::TrackFX_AddByName(t, fxName.c_str(), false, -1);
    }
    // A carrier-like JSFX whose description is `description`, on `t`.
    int addJsfx(MediaTrack* t, const std::string& file, const std::string& description)
    {
        resource.write("Effects/Quorvel/test/" + file,
                       "desc:" + description + "\r\nslider1:0<0,1,0.01>Value\r\n");
        return addFx(t, "JS:Quorvel/test/" + file);
    }
    std::string guidOf(MediaTrack* t) const { return trackGuidHex(t).toStdString(); }
    int changeCount() const { return ReaperApi::GetProjectStateChangeCount(nullptr); }

    TemporaryFolder resource;
    simreaper::SimulatedReaper sim{resource.path()};

private:
    std::vector<std::pair<std::size_t, void*>> replaced;
};
