#pragma once

// A simulated REAPER project whose functions are bound into the process-wide
// REAPER table, with small helpers to build and read the project as the
// plug-in sees it.

#include "plugin/host/GuidText.h"
#include "platform/reaper/SimulatedReaper.h"
#include "plugin/host/ReaperApi.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline const std::string pluginFxName = "VST3: Ferrulo (Quorvel)";

class SimulatedProject : public ::testing::Test
{
protected:
    SimulatedProject()
    {
        ReaperApi::bindAll([this](const char* name) { return reaper.getReaperApi(name); });
    }

    template <typename Fn> Fn api(const char* name) const { return reaper.function<Fn>(name); }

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
    simreaper::SimulatedReaper reaper{resource.path()};
};
