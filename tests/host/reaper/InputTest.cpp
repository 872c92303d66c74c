// What the user did last: MIDI input history, touched parameters and
// tracks, focused FX windows.

#include "reaper/SimFixture.h"

using InputTest = SimTest;

TEST_F(InputTest, MidiHistoryAnswersNewestFirstFromASnapshot)
{
    const int first = sim.injectMidi({0xB0, 7, 100}, 2);
    sim.advanceMidiClock(12000);
    const int second = sim.injectMidi({0x91, 60, 127});
    sim.advanceMidiClock(500);
    EXPECT_GT(second, first);

    char bytes[256] = {};
    int size = sizeof(bytes), time = 1, device = -1, loop = -1;
    double position = 0;
    EXPECT_EQ(api.MIDI_GetRecentInputEvent(0, bytes, &size, &time, &device, &position, &loop),
              second);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x91);
    EXPECT_EQ(time, -500);
    EXPECT_EQ(position, -1.0) << "not playing";

    sim.injectMidi({0x80, 60, 0}); // after the snapshot
    size = sizeof(bytes);
    EXPECT_EQ(api.MIDI_GetRecentInputEvent(1, bytes, &size, &time, &device, &position, &loop),
              first);
    EXPECT_EQ(time, -12500);
    EXPECT_EQ(device, 2);
    EXPECT_EQ(api.MIDI_GetRecentInputEvent(2, bytes, &size, &time, &device, &position, &loop), 0);

    // Index 0 takes a new snapshot, and a small buffer gets what fits.
    char small[2];
    size = sizeof(small);
    EXPECT_GT(api.MIDI_GetRecentInputEvent(0, small, &size, &time, &device, &position, &loop),
              second);
    EXPECT_EQ(size, 2);
}

TEST_F(InputTest, LastTouchedParameterIsReportedByIndexes)
{
    MediaTrack* a = sim.addTrack("a");
    MediaTrack* b = sim.addTrack("b");
    api.TrackFX_AddByName(b, "SimGain", false, -1);
    const int fx = api.TrackFX_AddByName(b, "SimFilter", false, -1);
    int track = -2, item = -2, take = -2, index = -2, param = -2;
    EXPECT_FALSE(api.GetTouchedOrFocusedFX(0, &track, &item, &take, &index, &param));
    EXPECT_EQ(api.GetLastTouchedTrack(), nullptr);

    sim.touchParam(b, fx, 2);
    ASSERT_TRUE(api.GetTouchedOrFocusedFX(0, &track, &item, &take, &index, &param));
    EXPECT_EQ(track, 1);
    EXPECT_EQ(item, -1);
    EXPECT_EQ(index, fx);
    EXPECT_EQ(param, 2);
    EXPECT_EQ(api.GetLastTouchedTrack(), b);
    int number = 0, fxNumber = 0, paramNumber = 0;
    ASSERT_TRUE(api.GetLastTouchedFX(&number, &fxNumber, &paramNumber));
    EXPECT_EQ(number, 2);
    EXPECT_EQ(fxNumber, fx);
    EXPECT_EQ(paramNumber, 2);

    // The index follows the FX when the chain changes; a deleted FX is forgotten.
    api.TrackFX_Delete(b, 0);
    ASSERT_TRUE(api.GetTouchedOrFocusedFX(0, &track, &item, &take, &index, &param));
    EXPECT_EQ(index, 0);
    api.TrackFX_Delete(b, 0);
    EXPECT_FALSE(api.GetTouchedOrFocusedFX(0, &track, &item, &take, &index, &param));

    // Writing a parameter through the API does not make it touched.
    const int other = api.TrackFX_AddByName(a, "SimGain", false, -1);
    api.TrackFX_SetParamNormalized(a, other, 0, 0.1);
    EXPECT_FALSE(api.GetTouchedOrFocusedFX(0, &track, &item, &take, &index, &param));
}

TEST_F(InputTest, TouchedTakeFxReportItemAndTake)
{
    MediaTrack* t = sim.addTrack("t");
    MediaItem* item = sim.addItem(t);
    sim.addTake(item, "one");
    MediaItem_Take* take = sim.addTake(item, "two");
    const int fx = sim.addTakeFx(take, "SimGain");
    sim.touchTakeParam(take, fx, 1);
    int track = -2, itemIndex = -2, takeIndex = -2, index = -2, param = -2;
    ASSERT_TRUE(api.GetTouchedOrFocusedFX(0, &track, &itemIndex, &takeIndex, &index, &param));
    EXPECT_EQ(track, 0);
    EXPECT_EQ(itemIndex, 0);
    EXPECT_EQ(takeIndex, 1);
    EXPECT_EQ(index, fx);
    EXPECT_EQ(param, 1);
    int number = 0, fxNumber = 0, paramNumber = 0;
    ASSERT_TRUE(api.GetLastTouchedFX(&number, &fxNumber, &paramNumber));
    EXPECT_EQ(number, 1 | (1 << 16));
    EXPECT_EQ(fxNumber, fx | (1 << 16));
}

TEST_F(InputTest, FocusedFxWindowAndItsLostFocus)
{
    MediaTrack* t = sim.addTrack("t");
    const int fx = api.TrackFX_AddByName(t, "SimGain", false, -1);
    int track, item, take, index, flags = -1;
    EXPECT_FALSE(api.GetTouchedOrFocusedFX(1, &track, &item, &take, &index, &flags));
    api.TrackFX_Show(t, fx, 3);
    ASSERT_TRUE(api.GetTouchedOrFocusedFX(1, &track, &item, &take, &index, &flags));
    EXPECT_EQ(index, fx);
    EXPECT_EQ(flags & 1, 0);
    sim.unfocusFxWindow();
    ASSERT_TRUE(api.GetTouchedOrFocusedFX(1, &track, &item, &take, &index, &flags));
    EXPECT_EQ(flags & 1, 1) << "open but no longer focused";
    api.TrackFX_Show(t, fx, 2);
    EXPECT_FALSE(api.GetTouchedOrFocusedFX(1, &track, &item, &take, &index, &flags));
}
