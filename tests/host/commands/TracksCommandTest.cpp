// The host program's "tracks" command: what REAPER would show of each track
// (in the track list, in the mixer, its automation mode) and its sends, as
// the simulated project holds them; and the commands that change the track
// list as a user does in REAPER.

#include "CommandFixture.h"

#include <string>
#include <vector>

using TracksCommand = CommandTest;

TEST_F(TracksCommand, PrintsVisibilityAutomationModeAndSends)
{
    MediaTrack* host = sim.addTrack("Host");
    MediaTrack* slot = sim.addTrack("Slot1");
    MediaTrack* bus = sim.addTrack("Bus \"2\"");
    api.SetMediaTrackInfo_Value(slot, "B_SHOWINTCP", 0);
    api.SetMediaTrackInfo_Value(bus, "B_SHOWINMIXER", 0);
    api.SetTrackAutomationMode(slot, 2);
    api.SetTrackAutomationMode(bus, 5);
    const int midi = api.CreateTrackSend(host, slot);
    api.SetTrackSendInfo_Value(host, 0, midi, "I_SRCCHAN", -1);
    const int audio = api.CreateTrackSend(host, bus);
    api.SetTrackSendInfo_Value(host, 0, audio, "I_MIDIFLAGS", 31);
    api.SetTrackSendInfo_Value(host, 0, audio, "I_SRCCHAN", 2);

    EXPECT_EQ(run("tracks"), (std::vector<std::string>{
                                 R"(track 0 "Host" tcp 1 mixer 1 automation trim/read)",
                                 R"(  send 0 to 1 "Slot1" audio none midi all)",
                                 R"(  send 1 to 2 "Bus \"2\"" audio 2 midi off)",
                                 R"(track 1 "Slot1" tcp 0 mixer 1 automation touch)",
                                 R"(track 2 "Bus \"2\"" tcp 1 mixer 0 automation latch preview)",
                             }));
}

// Each command prints what it did, and the track list is REAPER's after it:
// an insert index is clamped to the end, a moved track lands at the index
// given, and the selection stays the user's.
TEST_F(TracksCommand, InsertDeleteAndMoveChangeTheTrackListAsReaperDoes)
{
    for (const char* name : {"Host", "Pad", "Drums", "Bass"})
        sim.addTrack(name);
    MediaTrack* drums = api.GetTrack(nullptr, 2);
    api.SetOnlyTrackSelected(drums);
    const auto order = [this]
    {
        std::vector<std::string> names;
        for (int i = 0; MediaTrack* t = api.GetTrack(nullptr, i); ++i)
        {
            char text[64] = {};
            api.GetTrackName(t, text, sizeof text);
            names.push_back(text);
        }
        return names;
    };
    using Names = std::vector<std::string>;
    struct Step
    {
        const char* command;
        const char* printed;
        Names after;
    };
    const Step steps[] = {
        {"insert-track 1 New one",
         R"(inserted track 1 "New one")",
         {"Host", "New one", "Pad", "Drums", "Bass"}},
        {"insert-track 99 Last",
         R"(inserted track 5 "Last")",
         {"Host", "New one", "Pad", "Drums", "Bass", "Last"}},
        {"move-track Pad 4",
         "moved track 2 to 4",
         {"Host", "New one", "Drums", "Bass", "Pad", "Last"}},
        {"move-track 5 0",
         "moved track 5 to 0",
         {"Last", "Host", "New one", "Drums", "Bass", "Pad"}},
        {"delete-track New one", "error: usage: delete-track TRACK (an existing track)", {}},
        {"delete-track 2", "deleted track 2", {"Last", "Host", "Drums", "Bass", "Pad"}},
        {"delete-track Bass", "deleted track 3", {"Last", "Host", "Drums", "Pad"}},
        {"move-track Pad 4",
         "error: usage: move-track TRACK INDEX (an existing track, INDEX from 0 to the last "
         "track's)",
         {}},
        {"insert-track -1 X", "error: usage: insert-track INDEX NAME (INDEX from 0)", {}},
    };
    Names expected = order();
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.command);
        EXPECT_EQ(run(step.command), Names{step.printed});
        if (!step.after.empty())
            expected = step.after;
        EXPECT_EQ(order(), expected);
    }
    EXPECT_EQ(api.GetSelectedTrack(nullptr, 0), drums);
    EXPECT_EQ(api.GetSelectedTrack(nullptr, 1), nullptr);
}
