// Project tabs, the current project, file paths, change counting and
// project settings.

#include "reaper/SimFixture.h"

#include <functional>

using ProjectsTest = SimTest;

TEST_F(ProjectsTest, TabsAnswerByIndexAndTheCurrentOneByMinusOne)
{
    ReaProject* first = sim.currentProject();
    ReaProject* second = sim.openProjectTab("C:\\Music\\Demo.RPP");
    char path[1024] = "untouched";

    EXPECT_EQ(api.EnumProjects(-1, path, sizeof(path)), second);
    EXPECT_STREQ(path, "C:\\Music\\Demo.RPP");
    EXPECT_EQ(api.EnumProjects(0, path, sizeof(path)), first);
    EXPECT_STREQ(path, "") << "a project never saved has no path";
    EXPECT_EQ(api.EnumProjects(1, nullptr, 0), second);
    EXPECT_EQ(api.EnumProjects(2, nullptr, 0), nullptr);
    EXPECT_EQ(api.EnumProjects(0x40000000, nullptr, 0), nullptr) << "nothing is rendering";

    char small[8];
    api.EnumProjects(-1, small, sizeof(small));
    EXPECT_STREQ(small, "C:\\Musi") << "truncated to the buffer";

    sim.switchToProject(first);
    EXPECT_EQ(api.EnumProjects(-1, nullptr, 0), first);
}

TEST_F(ProjectsTest, NullProjectMeansTheCurrentTab)
{
    ReaProject* first = sim.currentProject();
    sim.addTrack("in first");
    ReaProject* second = sim.openProjectTab("");
    sim.addTrack("in second");
    sim.addTrack("in second too");
    EXPECT_EQ(api.CountTracks(nullptr), 2);
    EXPECT_EQ(api.GetNumTracks(), 2);
    EXPECT_EQ(api.CountTracks(first), 1);
    EXPECT_EQ(trackName(api.GetTrack(nullptr, 0)), "in second");
    EXPECT_EQ(trackName(api.GetTrack(first, 0)), "in first");
    EXPECT_NE(api.GetMasterTrack(first), api.GetMasterTrack(second));
    EXPECT_EQ(api.GetTrack(nullptr, 2), nullptr);
    EXPECT_EQ(api.GetTrack(nullptr, -1), nullptr) << "GetTrack never answers the master";
    EXPECT_EQ(api.CountTracks(reinterpret_cast<ReaProject*>(&first)), 0) << "not a project";
}

TEST_F(ProjectsTest, EveryEditBumpsTheChangeCountButValueWritesDoNot)
{
    MediaTrack* a = sim.addTrack("a");
    MediaTrack* b = sim.addTrack("b");
    const int fx = api.TrackFX_AddByName(a, "SimGain", false, -1);
    struct Case
    {
        const char* what;
        std::function<void()> call;
        bool bumps;
    };
    const Case cases[] = {
        {"insert track", [&] { api.InsertTrackAtIndex(5, true); }, true},
        {"track attribute", [&] { api.SetMediaTrackInfo_Value(a, "B_SHOWINTCP", 0); }, true},
        {"track name",
         [&]
         {
             char name[] = "renamed";
             api.GetSetMediaTrackInfo_String(a, "P_NAME", name, true);
         },
         true},
        {"send", [&] { api.CreateTrackSend(a, b); }, true},
        {"add FX", [&] { api.TrackFX_AddByName(b, "SimFilter", false, -1); }, true},
        {"automation mode", [&] { api.SetTrackAutomationMode(a, 2); }, true},
        {"selection", [&] { api.SetOnlyTrackSelected(b); }, true},
        {"undo point", [&] { api.Undo_OnStateChangeEx("edit", 1, -1); }, true},
        {"project setting",
         [&] { api.GetSetProjectInfo(nullptr, "PROJECT_TCP_UI_FLAGS", 2, true); }, true},
        {"delete track", [&] { api.DeleteTrack(api.GetTrack(nullptr, 2)); }, true},
        {"parameter value", [&] { api.TrackFX_SetParamNormalized(a, fx, 0, 0.3); }, false},
        {"parameter native value", [&] { api.TrackFX_SetParam(a, fx, 0, -6.0); }, false},
        {"fader gesture", [&] { api.SetTrackUIVolume(a, 0.5, false, false, 0); }, false},
        {"send fader gesture", [&] { api.SetTrackSendUIPan(a, 0, 0.5, 0); }, false},
        {"reading", [&] { api.GetMediaTrackInfo_Value(a, "I_FOLDERDEPTH"); }, false},
        {"refused edit", [&] { api.SetMediaTrackInfo_Value(a, "NO_SUCH_KEY", 1); }, false},
    };
    for (const auto& c : cases)
    {
        const int before = changeCount();
        c.call();
        EXPECT_EQ(changeCount() != before, c.bumps) << c.what;
    }
}

TEST_F(ProjectsTest, ProjectSettingsAreReadAndWrittenByName)
{
    EXPECT_EQ(api.GetSetProjectInfo(nullptr, "PROJECT_TCP_UI_FLAGS", 0, false), 0.0);
    EXPECT_EQ(api.GetSetProjectInfo(nullptr, "PROJECT_TCP_UI_FLAGS", 3, true), 3.0);
    EXPECT_EQ(api.GetSetProjectInfo(nullptr, "PROJECT_TCP_UI_FLAGS", 99, false), 3.0)
        << "reading ignores the value";
    EXPECT_EQ(api.GetSetProjectInfo(nullptr, "NOT_A_SETTING", 5, true), 0.0);
    EXPECT_EQ(api.GetSetProjectInfo(nullptr, "NOT_A_SETTING", 0, false), 0.0);
    EXPECT_EQ(api.GetSetProjectInfo(nullptr, "DIRTY", 0, false), 1.0) << "just edited";

    ReaProject* other = sim.openProjectTab("");
    EXPECT_EQ(api.GetSetProjectInfo(other, "PROJECT_TCP_UI_FLAGS", 0, false), 0.0)
        << "settings belong to their project";
}

TEST_F(ProjectsTest, TempoAndPositionComeFromTheCurrentProject)
{
    sim.setTempo(90.0);
    sim.setPlayPosition(2.0);
    EXPECT_EQ(api.Master_GetTempo(), 90.0);
    EXPECT_DOUBLE_EQ(api.TimeMap_timeToQN(2.0), 3.0);
    EXPECT_EQ(api.GetPlayPosition(), 2.0);
    sim.advance(1.0);
    EXPECT_EQ(api.GetPlayPosition(), 2.0) << "stopped: the position stays";
    sim.setPlayState(1);
    sim.advance(0.5);
    EXPECT_EQ(api.GetPlayPosition(), 2.5);
    EXPECT_EQ(api.GetPlayState(), 1);
}
