// The plug-in's audio thread reads and writes parameters and faders while
// the main thread edits the project.

#include "reaper/SimFixture.h"

#include <atomic>
#include <thread>

using ConcurrencyTest = SimTest;

TEST_F(ConcurrencyTest, AudioThreadWritesWhileTheMainThreadEditsTheProject)
{
    MediaTrack* target = sim.addTrack("target");
    const int fx = api.TrackFX_AddByName(target, "SimFilter", false, -1);
    std::atomic<bool> running{true};
    std::atomic<long> writes{0};
    std::thread audio(
        [&]
        {
            double v = 0.0;
            while (running)
            {
                v = v > 1.0 ? 0.0 : v + 0.01;
                api.TrackFX_SetParamNormalized(target, fx, 0, v);
                api.TrackFX_GetParamNormalized(target, fx, 0);
                api.SetTrackUIVolume(target, v, false, false, 0);
                double vol, pan;
                api.GetTrackUIVolPan(target, &vol, &pan);
                ++writes;
            }
        });
    for (int i = 0; i < 300; ++i)
    {
        api.InsertTrackAtIndex(0, true);
        MediaTrack* t = api.GetTrack(nullptr, 0);
        api.TrackFX_AddByName(t, "3-Band EQ", false, -1);
        api.CreateTrackSend(t, target);
        if (i % 3 == 0)
            api.DeleteTrack(t);
        api.TrackFX_AddByName(target, "SimGain", false, -1);
        api.TrackFX_Delete(target, api.TrackFX_GetCount(target) - 1);
    }
    running = false;
    audio.join();
    EXPECT_GT(writes.load(), 0);
    EXPECT_EQ(api.CountTracks(nullptr), 1 + 200);
    EXPECT_EQ(api.TrackFX_GetCount(target), 1);
    EXPECT_EQ(api.GetTrackNumSends(target, -1), 200);
}
