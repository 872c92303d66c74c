// The host program's "tracks" command: what REAPER would show of each track
// (in the track list, in the mixer, its automation mode) and its sends, as
// the simulated project holds them.

#include "../reaper/SimFixture.h"

#include "platform/host/Commands.h"

#include <string>
#include <vector>

namespace
{
class TracksCommand : public SimTest
{
protected:
    std::vector<std::string> run(const std::string& line)
    {
        std::vector<std::string> printed;
        ferrulohost::CommandHost host{
            sim, [&printed](const std::string& text) { printed.push_back(text); },
            [] { return std::vector<std::uint8_t>(); },
            [](const std::vector<std::uint8_t>&) { return false; }, [] {}};
        ferrulohost::runCommand(host, line);
        return printed;
    }
};
} // namespace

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
