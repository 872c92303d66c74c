// The host program's MIDI commands: "note" and "cc" put the message a device
// would send into REAPER's recent MIDI input, where a MIDI learn reads it;
// a malformed line puts nothing there.

#include "CommandFixture.h"

#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<int>;

class MidiCommands : public CommandTest
{
protected:
    // The newest message of the MIDI input history, with its sequence number.
    std::pair<int, Bytes> newest()
    {
        char bytes[256] = {};
        int size = sizeof bytes, time = 0, device = 0, loop = 0;
        double position = 0;
        const int sequence =
            api.MIDI_GetRecentInputEvent(0, bytes, &size, &time, &device, &position, &loop);
        Bytes message;
        for (int i = 0; sequence > 0 && i < size; ++i)
            message.push_back(static_cast<unsigned char>(bytes[i]));
        return {sequence, message};
    }
};
} // namespace

TEST_F(MidiCommands, SendTheDevicesMessageOrSayHowToWriteTheLine)
{
    const std::string ccUsage =
        "error: usage: cc CONTROLLER VALUE [CHANNEL], CONTROLLER and VALUE 0..127, CHANNEL 1..16";
    const std::string noteUsage = "error: usage: note NOTE [VELOCITY], both 0..127";
    struct Case
    {
        const char* line;
        std::string printed;
        Bytes message; // empty: nothing sent
    };
    const Case cases[] = {
        {"cc 74 100", "cc 74 100 1", {0xB0, 74, 100}},
        {"cc 1 0 16", "cc 1 0 16", {0xBF, 1, 0}},
        {"cc 127 127 10", "cc 127 127 10", {0xB9, 127, 127}},
        {"note 60", "note 60 100", {0x90, 60, 100}},
        {"note 60 0", "note 60 0", {0x90, 60, 0}},
        {"cc 74", ccUsage, {}},
        {"cc 128 1", ccUsage, {}},
        {"cc 74 -1", ccUsage, {}},
        {"cc 74 1 0", ccUsage, {}},
        {"cc 74 1 17", ccUsage, {}},
        {"cc 74 1 2 3", ccUsage, {}},
        {"cc x 1", ccUsage, {}},
        {"note 60 128", noteUsage, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        const int before = newest().first;
        EXPECT_EQ(run(c.line), std::vector<std::string>{c.printed});
        const auto [sequence, message] = newest();
        if (c.message.empty())
            EXPECT_EQ(sequence, before) << "nothing sent";
        else
        {
            EXPECT_GT(sequence, before);
            EXPECT_EQ(message, c.message);
        }
    }
}

TEST_F(MidiCommands, HelpListsBoth)
{
    const auto help = run("help");
    ASSERT_EQ(help.size(), 1u);
    EXPECT_NE(help[0].find("\n  note NOTE [VELOCITY]"), std::string::npos);
    EXPECT_NE(help[0].find("\n  cc CONTROLLER VALUE [CHANNEL]"), std::string::npos);
}
