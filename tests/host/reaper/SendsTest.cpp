// Sends, receives and hardware outputs, and the two ways of indexing them.

#include "reaper/SimFixture.h"

#include <cstdint>

class SendsTest : public SimTest
{
protected:
    MediaTrack* host = sim.addTrack("host");
    MediaTrack* slot1 = sim.addTrack("slot 1");
    MediaTrack* slot2 = sim.addTrack("slot 2");
};

TEST_F(SendsTest, NewSendsHaveDefaultsAndTheirIndexInTheCategory)
{
    EXPECT_EQ(api.CreateTrackSend(host, slot1), 0);
    EXPECT_EQ(api.CreateTrackSend(host, slot2), 1);
    EXPECT_EQ(api.CreateTrackSend(host, nullptr), 0) << "a hardware output";
    EXPECT_EQ(api.GetTrackNumSends(host, 0), 2);
    EXPECT_EQ(api.GetTrackNumSends(host, 1), 1);
    EXPECT_EQ(api.GetTrackNumSends(slot2, -1), 1) << "a receive on the destination";
    EXPECT_EQ(api.GetTrackNumSends(host, -1), 0);

    struct Case
    {
        const char* key;
        double initial;
        double written;
    };
    const Case cases[] = {
        {"D_VOL", 1.0, 0.5},      {"D_PAN", 0.0, -1.0},     {"B_MUTE", 0.0, 1.0},
        {"I_SENDMODE", 0.0, 3.0}, {"I_SRCCHAN", 0.0, -1.0}, {"I_MIDIFLAGS", 0.0, 31.0},
        {"I_DSTCHAN", 0.0, 2.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(api.GetTrackSendInfo_Value(host, 0, 1, c.key), c.initial);
        EXPECT_TRUE(api.SetTrackSendInfo_Value(host, 0, 1, c.key, c.written));
        EXPECT_EQ(api.GetTrackSendInfo_Value(host, 0, 1, c.key), c.written);
        EXPECT_EQ(api.GetTrackSendInfo_Value(slot2, -1, 0, c.key), c.written) << "as a receive";
        EXPECT_EQ(api.GetTrackSendInfo_Value(host, 0, 0, c.key), c.initial) << "other send";
    }
    EXPECT_FALSE(api.SetTrackSendInfo_Value(host, 0, 1, "NO_SUCH_KEY", 1));
    EXPECT_FALSE(api.SetTrackSendInfo_Value(host, 0, 5, "D_VOL", 1));
}

TEST_F(SendsTest, DestinationIsAReadOnlyPointer)
{
    api.CreateTrackSend(host, slot2);
    EXPECT_EQ(api.GetSetTrackSendInfo(host, 0, 0, "P_DESTTRACK", nullptr), slot2);
    EXPECT_EQ(api.GetSetTrackSendInfo(host, 0, 0, "P_DESTTRACK", slot1), slot2);
    EXPECT_EQ(api.GetSetTrackSendInfo(host, 0, 1, "P_DESTTRACK", nullptr), nullptr);
    EXPECT_EQ(api.GetTrackSendInfo_Value(host, 0, 0, "P_DESTTRACK"),
              static_cast<double>(reinterpret_cast<std::intptr_t>(slot2)));
    int flags = 0x1F;
    api.GetSetTrackSendInfo(host, 0, 0, "I_MIDIFLAGS", &flags);
    EXPECT_EQ(api.GetTrackSendInfo_Value(host, 0, 0, "I_MIDIFLAGS"), 31.0);
}

TEST_F(SendsTest, UiIndexesCountHardwareOutputsFirst)
{
    api.CreateTrackSend(host, slot1);
    api.CreateTrackSend(host, nullptr);
    api.SetTrackSendInfo_Value(host, 1, 0, "D_VOL", 0.1);
    double volume = 0, pan = 0;
    ASSERT_TRUE(api.GetTrackSendUIVolPan(host, 0, &volume, &pan));
    EXPECT_EQ(volume, 0.1) << "UI index 0 is the hardware output";
    ASSERT_TRUE(api.SetTrackSendUIVol(host, 1, 2.0, 0));
    ASSERT_TRUE(api.SetTrackSendUIPan(host, 1, -3.0, 0));
    EXPECT_EQ(api.GetTrackSendInfo_Value(host, 0, 0, "D_VOL"), 2.0) << "UI index 1 is send 0";
    EXPECT_EQ(api.GetTrackSendInfo_Value(host, 0, 0, "D_PAN"), -1.0) << "clamped";
    EXPECT_FALSE(api.GetTrackSendUIVolPan(host, 2, &volume, &pan));
    ASSERT_TRUE(api.SetTrackSendUIVol(slot1, -1, 0.3, 1)) << "first receive";
    EXPECT_EQ(api.GetTrackSendInfo_Value(host, 0, 0, "D_VOL"), 0.3);
}

TEST_F(SendsTest, RefusedAndRemovedSends)
{
    EXPECT_LT(api.CreateTrackSend(host, host), 0) << "no send to itself";
    EXPECT_LT(api.CreateTrackSend(nullptr, slot1), 0);
    ReaProject* other = sim.openProjectTab("");
    MediaTrack* elsewhere = sim.addTrack("elsewhere", other);
    EXPECT_LT(api.CreateTrackSend(host, elsewhere), 0) << "no send across projects";

    api.CreateTrackSend(host, slot1);
    api.CreateTrackSend(host, slot2);
    EXPECT_FALSE(api.RemoveTrackSend(host, 0, 2));
    EXPECT_TRUE(api.RemoveTrackSend(host, 0, 0));
    EXPECT_EQ(api.GetSetTrackSendInfo(host, 0, 0, "P_DESTTRACK", nullptr), slot2);

    // Deleting the destination removes the send with it.
    api.DeleteTrack(slot2);
    EXPECT_EQ(api.GetTrackNumSends(host, 0), 0);
}
