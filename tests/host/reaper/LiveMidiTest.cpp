// MIDI from a device played live through the project: routing by record
// input and sends, and JSFX sliders that react to controllers, pitch bend and
// notes the way the maker's carrier scripts do.

#include "reaper/SimFixture.h"

#include <string>
#include <vector>

namespace
{
// Sliders named as a carrier names them; the code sections are not run.
const char* const carrierLike = "desc:Quorvel test carrier\r\n"
                                "slider1:0.5<0,1,0.000001>Free Rate\r\n"
                                "slider2:-1<-1,128,1>MIDI CC\r\n"
                                "slider3:0<0,16,1>MIDI Channel\r\n"
                                "slider4:0<0,1,0.000001>MIDI Input\r\n"
                                "slider5:-1<-1,128,1>Attack CC\r\n"
                                "slider6:0<0,1,0.000001>Attack MIDI In\r\n"
                                "slider7:40<0,127,1>Note Low\r\n"
                                "slider8:60<0,127,1>Note High\r\n"
                                "slider9:0<0,1,1>Note Gate\r\n";

enum Param
{
    midiCc = 1,
    channel = 2,
    midiInput = 3,
    attackCc = 4,
    attackIn = 5,
    noteGate = 8
};
} // namespace

class LiveMidi : public SimTest
{
protected:
    LiveMidi()
    {
        resource.write("Effects/test/carrier.jsfx", carrierLike);
        host = sim.addTrack("host");
        slot = sim.addTrack("slot");
        api.SetMediaTrackInfo_Value(host, "I_RECINPUT", 6112);
        api.SetMediaTrackInfo_Value(host, "I_RECARM", 1);
        api.SetMediaTrackInfo_Value(host, "I_RECMON", 1);
        send = api.CreateTrackSend(host, slot);
        api.SetTrackSendInfo_Value(host, 0, send, "I_SRCCHAN", -1);
        fx = api.TrackFX_AddByName(slot, "JS:test/carrier.jsfx", false, 1);
        api.TrackFX_SetParam(slot, fx, midiCc, 74);
        api.TrackFX_SetParam(slot, fx, channel, 3);
        api.TrackFX_SetParam(slot, fx, attackCc, 75);
    }

    double slider(int param) { return api.TrackFX_GetParam(slot, fx, param, nullptr, nullptr); }

    MediaTrack* host = nullptr;
    MediaTrack* slot = nullptr;
    int send = -1;
    int fx = -1;
};

TEST_F(LiveMidi, ControllersOnTheLearnedChannelFeedTheirInputSliders)
{
    const struct
    {
        std::vector<std::uint8_t> bytes;
        double input, attack;
    } cases[] = {
        {{0xB2, 74, 127}, 1.0, 0.0},       // CC 74 on channel 3
        {{0xB2, 75, 64}, 1.0, 64 / 127.0}, // the attack's controller
        {{0xB3, 74, 0}, 1.0, 64 / 127.0},  // channel 4: not learned
        {{0xB2, 10, 0}, 1.0, 64 / 127.0},  // another controller
        {{0xE2, 0, 64}, 1.0, 64 / 127.0},  // pitch bend while CC 74 is learned
        {{0xB2, 74, 0}, 0.0, 64 / 127.0},
    };
    for (const auto& c : cases)
    {
        sim.injectMidi(c.bytes);
        EXPECT_NEAR(slider(midiInput), c.input, 1e-6) << int(c.bytes[0]) << " " << int(c.bytes[1]);
        EXPECT_NEAR(slider(attackIn), c.attack, 1e-6);
    }

    api.TrackFX_SetParam(slot, fx, midiCc, 128);
    sim.injectMidi({0xE2, 0x7F, 0x7F});
    EXPECT_NEAR(slider(midiInput), 1.0, 1e-6);
    sim.injectMidi({0xE2, 0x00, 0x40});
    EXPECT_NEAR(slider(midiInput), 8192 / 16383.0, 1e-6);
    EXPECT_EQ(api.GetFXEnvelope(slot, fx, midiInput, false), nullptr) << "no automation";
}

TEST_F(LiveMidi, NotesInRangeSetAndClearTheGateOnAnyChannel)
{
    const struct
    {
        std::vector<std::uint8_t> bytes;
        double gate;
    } cases[] = {
        {{0x90, 39, 100}, 0},                     // below the range
        {{0x9F, 40, 100}, 1},                     // low end, channel 16
        {{0x80, 61, 0}, 1},                       // note-off above the range
        {{0x80, 60, 0}, 0},                       // high end
        {{0x95, 50, 1}, 1},   {{0x95, 50, 0}, 0}, // note-on with velocity 0
    };
    for (const auto& c : cases)
    {
        sim.injectMidi(c.bytes);
        EXPECT_EQ(slider(noteGate), c.gate) << int(c.bytes[0]) << " " << int(c.bytes[1]);
    }
}

TEST_F(LiveMidi, OnlyArmedMonitoredInputsAndMidiSendsCarryTheEvents)
{
    struct Setup
    {
        const char* what;
        const char* key;
        double value;
        bool onSend;
    };
    const Setup setups[] = {
        {"not armed", "I_RECARM", 0, false},
        {"not monitored", "I_RECMON", 0, false},
        {"audio input", "I_RECINPUT", 0, false},
        {"input on channel 5 only", "I_RECINPUT", 4096 + 63 * 32 + 5, false},
        {"input from device 1 only", "I_RECINPUT", 4096 + 1 * 32, false},
        {"send without MIDI", "I_MIDIFLAGS", 31, true},
        {"send of channel 2 only", "I_MIDIFLAGS", 2, true},
    };
    for (const auto& s : setups)
    {
        SCOPED_TRACE(s.what);
        if (s.onSend)
            api.SetTrackSendInfo_Value(host, 0, send, s.key, s.value);
        else
            api.SetMediaTrackInfo_Value(host, s.key, s.value);
        sim.injectMidi({0x92, 50, 100}); // channel 3, device 0
        EXPECT_EQ(slider(noteGate), 0);
        // Back to the working routing.
        api.SetMediaTrackInfo_Value(host, "I_RECINPUT", 6112);
        api.SetMediaTrackInfo_Value(host, "I_RECARM", 1);
        api.SetMediaTrackInfo_Value(host, "I_RECMON", 1);
        api.SetTrackSendInfo_Value(host, 0, send, "I_MIDIFLAGS", 0);
    }

    // A send that moves everything to channel 3 makes channel 1 a match.
    api.SetTrackSendInfo_Value(host, 0, send, "I_MIDIFLAGS", 3 << 5);
    sim.injectMidi({0xB0, 74, 127});
    EXPECT_NEAR(slider(midiInput), 1.0, 1e-6);
}

TEST_F(LiveMidi, TheNewestEventIsAnsweredAgainUntilANewerOneArrives)
{
    char bytes[256] = {};
    int size = 0, time = 0, device = 0, loop = 0;
    double position = 0;
    auto newest = [&]
    {
        size = sizeof(bytes);
        return api.MIDI_GetRecentInputEvent(0, bytes, &size, &time, &device, &position, &loop);
    };
    EXPECT_EQ(newest(), 0) << "no input yet";

    const int first = sim.injectMidi({0xB2, 74, 1});
    EXPECT_EQ(newest(), first);
    EXPECT_EQ(time, 0);
    sim.advanceMidiClock(24000);
    EXPECT_EQ(newest(), first) << "the same event, older now";
    EXPECT_EQ(time, -24000);
    const int second = sim.injectMidi({0xB2, 74, 2});
    EXPECT_EQ(newest(), second);
    EXPECT_EQ(time, 0);
    EXPECT_EQ(bytes[2], 2);
}
