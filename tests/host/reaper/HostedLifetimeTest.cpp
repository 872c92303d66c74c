// What the host program learns about its plug-in instances from the project:
// a hosted plug-in's FX leaving the project unloads the instance, and the
// action log shows the selection an action worked on.

#include "reaper/SimFixture.h"

#include <vector>

using HostedLifetimeTest = SimTest;

TEST_F(HostedLifetimeTest, RemovingAHostedPlugInsFxUnloadsItOnceBeforeTheCallReturns)
{
    MediaTrack* first = sim.addTrack("first");
    MediaTrack* second = sim.addTrack("second");
    sim.addHostedFx(first, "VST3: Ferrulo (Quorvel)", 1);
    const int gain = api.TrackFX_AddByName(first, "SimGain", false, -1);
    sim.addHostedFx(first, "VST3: Ferrulo (Quorvel)", 2);
    sim.addHostedFx(second, "VST3: Ferrulo (Quorvel)", 3);

    std::vector<int> unloaded;
    int tracksSeenByListener = -1;
    sim.setHostedFxRemovedListener(
        [&](int hostedId)
        {
            unloaded.push_back(hostedId);
            // The listener may use the API: the simulator's lock is not held.
            tracksSeenByListener = api.CountTracks(nullptr);
        });

    api.TrackFX_Delete(first, gain);
    EXPECT_TRUE(unloaded.empty()) << "an ordinary effect is no hosted instance";

    api.TrackFX_Delete(first, 1);
    EXPECT_EQ(unloaded, std::vector<int>({2}));
    EXPECT_EQ(sim.hostedFxTrack(2), nullptr);
    EXPECT_EQ(tracksSeenByListener, 2);

    api.DeleteTrack(second);
    EXPECT_EQ(unloaded, std::vector<int>({2, 3}));
    EXPECT_EQ(tracksSeenByListener, 1);

    EXPECT_FALSE(api.TrackFX_Delete(first, 1)) << "already gone";
    EXPECT_EQ(unloaded, std::vector<int>({2, 3}));
    EXPECT_EQ(sim.hostedFxTrack(1), first);
}

TEST_F(HostedLifetimeTest, TheActionLogRecordsTheSelectedTracks)
{
    MediaTrack* a = sim.addTrack("a");
    MediaTrack* b = sim.addTrack("b");
    MediaTrack* c = sim.addTrack("c");
    api.SetTrackSelected(c, true);
    api.SetTrackSelected(a, true);
    api.Main_OnCommand(41588, 0);
    api.SetOnlyTrackSelected(b);
    api.Main_OnCommand(41588, 0);

    const auto log = sim.commandsRun();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].command, 41588);
    EXPECT_EQ(log[0].selectedTracks, std::vector<MediaTrack*>({a, c})) << "in track order";
    EXPECT_EQ(log[1].selectedTracks, std::vector<MediaTrack*>({b}));
}
