// Tracks: names, attributes, GUIDs, insertion, deletion, selection and
// reordering.

#include "reaper/SimFixture.h"

#include "platform/reaper/Guid.h"

#include <cstring>

using TracksTest = SimTest;

TEST_F(TracksTest, AttributesHaveReapersDefaultsAndTypes)
{
    MediaTrack* t = sim.addTrack("t");
    struct Case
    {
        const char* key;
        double initial;
        double written;
        double readBack; // after the key's type conversion
    };
    const Case cases[] = {
        {"I_CUSTOMCOLOR", 0, 0x1000000 + 255 + 256 * 128, 0x1000000 + 255 + 256 * 128},
        {"B_SHOWINTCP", 1, 0, 0},
        {"B_SHOWINMIXER", 1, 0, 0},
        {"B_TCPPIN", 0, 1, 1},
        {"I_FOLDERDEPTH", 0, -2, -2},
        {"I_RECINPUT", 0, 6112, 6112},
        {"I_RECARM", 0, 1, 1},
        {"I_RECMON", 0, 2, 2},
        {"I_SELECTED", 0, 1, 1},
        {"I_MIDIHWOUT", -1, 32, 32},
        {"I_AUTOMODE", 0, 4, 4},
        {"D_VOL", 1, 0.25, 0.25},
        {"D_PAN", 0, -0.5, -0.5},
        {"B_MUTE", 0, 0.7, 1},
        {"I_NCHAN", 2, 4.9, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(api.GetMediaTrackInfo_Value(t, c.key), c.initial);
        EXPECT_TRUE(api.SetMediaTrackInfo_Value(t, c.key, c.written));
        EXPECT_EQ(api.GetMediaTrackInfo_Value(t, c.key), c.readBack);
    }
}

TEST_F(TracksTest, UnknownReadOnlyAndOutOfRangeAttributesAreRefused)
{
    MediaTrack* t = sim.addTrack("t");
    EXPECT_EQ(api.GetMediaTrackInfo_Value(t, "NO_SUCH_KEY"), 0.0);
    EXPECT_FALSE(api.SetMediaTrackInfo_Value(t, "NO_SUCH_KEY", 1));
    EXPECT_FALSE(api.SetMediaTrackInfo_Value(t, "IP_TRACKNUMBER", 5));
    EXPECT_EQ(api.GetMediaTrackInfo_Value(t, "IP_TRACKNUMBER"), 1.0);
    EXPECT_EQ(api.GetMediaTrackInfo_Value(api.GetMasterTrack(nullptr), "IP_TRACKNUMBER"), -1.0);
    EXPECT_FALSE(api.SetMediaTrackInfo_Value(t, "I_AUTOMODE", 7));
    EXPECT_EQ(api.GetMediaTrackInfo_Value(t, "I_AUTOMODE"), 0.0);
    EXPECT_FALSE(api.SetMediaTrackInfo_Value(nullptr, "B_MUTE", 1));
}

TEST_F(TracksTest, TypedPointersReachTheSameValues)
{
    MediaTrack* t = sim.addTrack("t");
    int input = 6112;
    api.GetSetMediaTrackInfo(t, "I_RECINPUT", &input);
    EXPECT_EQ(api.GetMediaTrackInfo_Value(t, "I_RECINPUT"), 6112.0);
    EXPECT_EQ(*static_cast<bool*>(api.GetSetMediaTrackInfo(t, "B_SHOWINTCP", nullptr)), true);
    EXPECT_EQ(*static_cast<double*>(api.GetSetMediaTrackInfo(t, "D_VOL", nullptr)), 1.0);
    EXPECT_STREQ(static_cast<char*>(api.GetSetMediaTrackInfo(t, "P_NAME", nullptr)), "t");
    EXPECT_EQ(api.GetSetMediaTrackInfo(t, "GUID", nullptr), api.GetTrackGUID(t));
    EXPECT_EQ(api.GetSetMediaTrackInfo(t, "P_PROJECT", nullptr), sim.currentProject());
    EXPECT_EQ(api.GetSetMediaTrackInfo(t, "NO_SUCH_KEY", nullptr), nullptr);
}

TEST_F(TracksTest, NamesAsReaperReportsThem)
{
    MediaTrack* named = sim.addTrack("Bass");
    MediaTrack* unnamed = sim.addTrack("");
    MediaTrack* master = api.GetMasterTrack(nullptr);
    EXPECT_EQ(trackName(named), "Bass");
    EXPECT_EQ(trackName(unnamed), "Track 2");
    EXPECT_EQ(trackName(master), "MASTER");

    char text[256] = "Slot 1";
    EXPECT_TRUE(api.GetSetMediaTrackInfo_String(unnamed, "P_NAME", text, true));
    std::memset(text, 0, sizeof(text));
    EXPECT_TRUE(api.GetSetMediaTrackInfo_String(unnamed, "P_NAME", text, false));
    EXPECT_STREQ(text, "Slot 1");
    EXPECT_FALSE(api.GetSetMediaTrackInfo_String(master, "P_NAME", text, true));
    EXPECT_FALSE(api.GetSetMediaTrackInfo_String(named, "NO_SUCH_KEY", text, false));
    EXPECT_FALSE(api.GetSetMediaTrackInfo_String(named, "P_EXT:missing", text, false));

    char ext[256] = "value";
    EXPECT_TRUE(api.GetSetMediaTrackInfo_String(named, "P_EXT:mine", ext, true));
    std::memset(ext, 0, sizeof(ext));
    EXPECT_TRUE(api.GetSetMediaTrackInfo_String(named, "P_EXT:mine", ext, false));
    EXPECT_STREQ(ext, "value");

    char small[4];
    EXPECT_FALSE(api.GetTrackName(nullptr, small, sizeof(small)));
    EXPECT_TRUE(api.GetTrackName(named, small, sizeof(small)));
    EXPECT_STREQ(small, "Bas");
}

TEST_F(TracksTest, GuidsAreStableUniqueAndTextedInReapersForm)
{
    MediaTrack* a = sim.addTrack("a");
    MediaTrack* b = sim.addTrack("b");
    GUID* guidA = api.GetTrackGUID(a);
    const GUID copyA = *guidA;
    ASSERT_NE(guidA, nullptr);
    EXPECT_NE(std::memcmp(guidA, api.GetTrackGUID(b), sizeof(GUID)), 0);
    EXPECT_NE(api.GetTrackGUID(api.GetMasterTrack(nullptr)), nullptr);

    // Moving the track keeps its GUID, at the same address.
    api.SetOnlyTrackSelected(a);
    ASSERT_TRUE(api.ReorderSelectedTracks(2, 0));
    EXPECT_EQ(api.GetTrack(nullptr, 1), a);
    EXPECT_EQ(api.GetTrackGUID(a), guidA);
    EXPECT_EQ(std::memcmp(guidA, &copyA, sizeof(GUID)), 0);

    char text[64] = {};
    ASSERT_TRUE(api.GetSetMediaTrackInfo_String(a, "GUID", text, false));
    GUID parsed{};
    api.stringToGuid(text, &parsed);
    EXPECT_EQ(std::memcmp(&parsed, guidA, sizeof(GUID)), 0) << text;
    EXPECT_FALSE(api.GetSetMediaTrackInfo_String(a, "GUID", text, true)) << "read-only";
}

TEST(GuidText, ParsesReapersBracedFormAndRefusesOthers)
{
    struct Case
    {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"{01234567-89AB-CDEF-0123-456789ABCDEF}", true},
        {"{01234567-89ab-cdef-0123-456789abcdef}", true},
        {"01234567-89AB-CDEF-0123-456789ABCDEF", false},
        {"{01234567-89AB-CDEF-0123-456789ABCDE}", false},
        {"{01234567-89AB-CDEF-0123-456789ABCDEG}", false},
        {"{0123456789AB-CDEF-0123-456789ABCDEF-}", false},
        {"", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        GUID g{};
        EXPECT_EQ(simreaper::parseGuid(c.text, &g), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(g.Data1, 0x01234567u);
        EXPECT_EQ(g.Data2, 0x89ABu);
        EXPECT_EQ(g.Data3, 0xCDEFu);
        const std::uint8_t data4[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
        EXPECT_EQ(std::memcmp(g.Data4, data4, 8), 0);
        EXPECT_EQ(simreaper::guidToString(g), "{01234567-89AB-CDEF-0123-456789ABCDEF}");
        // In memory the first three fields are little-endian.
        const std::uint8_t memory[4] = {0x67, 0x45, 0x23, 0x01};
        EXPECT_EQ(std::memcmp(&g, memory, 4), 0);
    }
}

TEST_F(TracksTest, StringToGuidZeroesMalformedText)
{
    GUID g;
    std::memset(&g, 0xAB, sizeof(g));
    api.stringToGuid("not a guid", &g);
    const GUID zero{};
    EXPECT_EQ(std::memcmp(&g, &zero, sizeof(GUID)), 0);
    api.stringToGuid("{01234567-89AB-CDEF-0123-456789ABCDEF}", nullptr); // no crash
}

TEST_F(TracksTest, InsertAndDeleteShiftLaterTracksAndRetireHandles)
{
    MediaTrack* a = sim.addTrack("a");
    MediaTrack* b = sim.addTrack("b");
    api.InsertTrackAtIndex(1, true);
    EXPECT_EQ(api.CountTracks(nullptr), 3);
    EXPECT_EQ(api.GetTrack(nullptr, 0), a);
    EXPECT_EQ(api.GetTrack(nullptr, 2), b);
    api.InsertTrackAtIndex(99, false);
    EXPECT_EQ(trackName(api.GetTrack(nullptr, 3)), "Track 4") << "clamped to the end";
    api.InsertTrackAtIndex(-5, false);
    EXPECT_EQ(api.GetTrack(nullptr, 1), a) << "clamped to the start";

    api.DeleteTrack(a);
    EXPECT_EQ(api.CountTracks(nullptr), 4);
    EXPECT_EQ(api.GetTrackGUID(a), nullptr) << "a deleted track's handle is refused";
    EXPECT_FALSE(api.SetMediaTrackInfo_Value(a, "B_MUTE", 1));
    api.DeleteTrack(api.GetMasterTrack(nullptr));
    EXPECT_NE(api.GetTrackGUID(api.GetMasterTrack(nullptr)), nullptr) << "the master stays";
}

TEST_F(TracksTest, SelectionIgnoresTheMasterAndFollowsTrackOrder)
{
    MediaTrack* t[4];
    for (int i = 0; i < 4; ++i)
        t[i] = sim.addTrack(std::to_string(i));
    api.SetTrackSelected(t[3], true);
    api.SetTrackSelected(t[1], true);
    api.SetTrackSelected(api.GetMasterTrack(nullptr), true);
    EXPECT_EQ(api.CountSelectedTracks(nullptr), 2);
    EXPECT_EQ(api.GetSelectedTrack(nullptr, 0), t[1]);
    EXPECT_EQ(api.GetSelectedTrack(nullptr, 1), t[3]);
    EXPECT_EQ(api.GetSelectedTrack(nullptr, 2), nullptr);
    api.SetOnlyTrackSelected(t[2]);
    EXPECT_EQ(api.CountSelectedTracks(nullptr), 1);
    EXPECT_EQ(api.GetSelectedTrack(nullptr, 0), t[2]);
    api.SetTrackSelected(t[2], false);
    EXPECT_EQ(api.CountSelectedTracks(nullptr), 0);
}

TEST_F(TracksTest, ReorderMovesTheSelectedTracksAboveTheGivenIndex)
{
    struct Case
    {
        std::vector<int> selected;
        int before;
        const char* order;
    };
    const Case cases[] = {
        {{3}, 0, "30124"},  {{0}, 2, "10234"}, {{1, 3}, 0, "13024"}, {{0}, 5, "12340"},
        {{0}, 99, "12340"}, {{2}, 2, "01234"}, {{2}, 3, "01234"},    {{1, 2}, 4, "03124"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.order);
        sim.openProjectTab("");
        std::vector<MediaTrack*> tracks;
        for (int i = 0; i < 5; ++i)
            tracks.push_back(sim.addTrack(std::to_string(i)));
        for (int i : c.selected)
            api.SetTrackSelected(tracks[static_cast<size_t>(i)], true);
        ASSERT_TRUE(api.ReorderSelectedTracks(c.before, 0));
        std::string order;
        for (int i = 0; i < 5; ++i)
            order += trackName(api.GetTrack(nullptr, i));
        EXPECT_EQ(order, c.order);
    }
    sim.openProjectTab("");
    sim.addTrack("x");
    EXPECT_FALSE(api.ReorderSelectedTracks(0, 0)) << "nothing selected";
}

TEST_F(TracksTest, FoldersGiveEachTrackItsParent)
{
    MediaTrack* folder = sim.addTrack("folder");
    MediaTrack* child = sim.addTrack("child");
    MediaTrack* after = sim.addTrack("after");
    api.SetMediaTrackInfo_Value(folder, "I_FOLDERDEPTH", 1);
    api.SetMediaTrackInfo_Value(child, "I_FOLDERDEPTH", -1);
    EXPECT_EQ(api.GetSetMediaTrackInfo(child, "P_PARTRACK", nullptr), folder);
    EXPECT_EQ(api.GetSetMediaTrackInfo(after, "P_PARTRACK", nullptr), nullptr);
    EXPECT_EQ(api.GetSetMediaTrackInfo(folder, "P_PARTRACK", nullptr), nullptr);
}

TEST_F(TracksTest, FadersClampAndReportTheNewValue)
{
    MediaTrack* t = sim.addTrack("t");
    EXPECT_EQ(api.SetTrackUIVolume(t, 2.0, false, false, 0), 2.0);
    EXPECT_EQ(api.SetTrackUIVolume(t, 0.5, true, false, 0), 2.5);
    EXPECT_EQ(api.SetTrackUIVolume(t, -9.0, false, false, 0), 0.0);
    EXPECT_EQ(api.SetTrackUIPan(t, 0.5, false, false, 0), 0.5);
    EXPECT_EQ(api.SetTrackUIPan(t, 0.8, true, false, 0), 1.0);
    double volume = -1, pan = -1;
    ASSERT_TRUE(api.GetTrackUIVolPan(t, &volume, &pan));
    EXPECT_EQ(volume, 0.0);
    EXPECT_EQ(pan, 1.0);
    EXPECT_FALSE(api.GetTrackUIVolPan(nullptr, &volume, &pan));
}
