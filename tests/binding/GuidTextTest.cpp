// The GUID text of tracks, track FX and take FX, read through the bound
// function table from the simulated REAPER.

#include "ScopedUnbind.h"

#include "foundation/host/GuidText.h"
#include "platform/reaper/Guid.h"
#include "platform/reaper/SimulatedReaper.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
// The memory-order text of a GUID given in its braced notation: the first
// three fields byte-reversed, the last eight bytes as written.
juce::String memoryOrderOf(const std::string& braced)
{
    // For "{01234567-89AB-CDEF-0123-456789ABCDEF}" the opening brace is at 0 and the fields start
    // at 1, 10, 15, 20 and 25, with a dash between each two. The result is "67452301", "AB89",
    // "EFCD", "0123" and "456789ABCDEF" joined together.
    const juce::String text(braced);
    auto reversedBytes = [](const juce::String& field)
    {
        juce::String out;
        // Walks back from the last pair of digits, so "89AB" gives "AB" and then "89"; the digits
        // within a pair keep their order.
        for (int i = field.length() - 2; i >= 0; i -= 2)
            out += field.substring(i, i + 2);
        return out;
    };
    return reversedBytes(text.substring(1, 9)) + reversedBytes(text.substring(10, 14)) +
           reversedBytes(text.substring(15, 19)) + text.substring(20, 24) + text.substring(25, 37);
}

class GuidText : public ::testing::Test
{
protected:
    GuidText()
    {
        // Has to come first: the TrackFX_AddByName call below already goes through this table.
        ReaperApi::bindAll([this](const char* name) { return reaper.getReaperApi(name); });
        track = reaper.addTrack("Synth");
        fx = ReaperApi::TrackFX_AddByName(track, "SimFilter", false, -1);
        take = reaper.addTake(reaper.addItem(track), "Take");
        takeFx = reaper.addTakeFx(take, "SimGain");
    }

    // Declared before the simulator, which takes its path, and so destroyed after it.
    TemporaryFolder resource;
    simreaper::SimulatedReaper reaper{resource.path()};
    MediaTrack* track = nullptr;
    int fx = -1;
    MediaItem_Take* take = nullptr;
    int takeFx = -1;
};
} // namespace

TEST_F(GuidText, IsTheSixteenBytesInMemoryOrderAsUpperCaseHex)
{
    // A fixed GUID with its text written out checks guidHex without relying on memoryOrderOf.
    GUID guid{};
    ASSERT_TRUE(simreaper::parseGuid("{01234567-89AB-CDEF-0123-456789ABCDEF}", &guid));
    EXPECT_EQ(guidHex(&guid), "67452301AB89EFCD0123456789ABCDEF");
    EXPECT_EQ(guidHex(nullptr), "");
}

TEST_F(GuidText, NamesTracksTrackFxAndTakeFx)
{
    // Each row pairs the text from the helper with the GUID that REAPER itself returns for the
    // same object.
    const struct
    {
        const char* what;
        juce::String text;
        const GUID* guid;
    } cases[] = {
        {"track", trackGuidHex(track), ReaperApi::GetTrackGUID(track)},
        {"track FX", trackFxGuidHex(track, fx), ReaperApi::TrackFX_GetFXGUID(track, fx)},
        {"take FX", takeFxGuidHex(take, takeFx), ReaperApi::TakeFX_GetFXGUID(take, takeFx)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Stops here on a null GUID, which the next check would dereference.
        ASSERT_NE(c.guid, nullptr);
        EXPECT_EQ(c.text, memoryOrderOf(simreaper::guidToString(*c.guid)));
        EXPECT_EQ(c.text.length(), 32);
    }
    // Guards against a helper that gives the same text for every track.
    EXPECT_NE(trackGuidHex(track), trackGuidHex(reaper.addTrack("Other")));
}

TEST_F(GuidText, IsEmptyWithoutObjectOrGuidAndMatchesAgree)
{
    // The three texts are taken while everything is bound, as the values to match against.
    const auto trackText = trackGuidHex(track);
    const auto fxText = trackFxGuidHex(track, fx);
    const auto takeText = takeFxGuidHex(take, takeFx);
    EXPECT_TRUE(trackGuidMatches(track, trackText));
    EXPECT_TRUE(trackFxGuidMatches(track, fx, fxText));
    EXPECT_TRUE(takeFxGuidMatches(take, takeFx, takeText));
    EXPECT_FALSE(trackGuidMatches(track, fxText));
    // The comparison is case-sensitive, so the same digits in lower case do not match.
    EXPECT_FALSE(trackFxGuidMatches(track, fx, fxText.toLowerCase()));
    // An object that has a GUID does not match the empty text.
    EXPECT_FALSE(takeFxGuidMatches(take, takeFx, ""));

    // No object, or REAPER gives no GUID: the empty text, which is all that
    // such an object matches.
    EXPECT_EQ(trackGuidHex(nullptr), "");
    // An index five past the added FX lies beyond the end of the chain.
    EXPECT_EQ(trackFxGuidHex(track, fx + 5), "");
    EXPECT_EQ(trackFxGuidHex(nullptr, 0), "");
    EXPECT_EQ(takeFxGuidHex(take, takeFx + 5), "");
    EXPECT_EQ(takeFxGuidHex(nullptr, 0), "");
    EXPECT_TRUE(trackFxGuidMatches(track, fx + 5, ""));
    EXPECT_FALSE(trackFxGuidMatches(track, fx + 5, fxText));
    EXPECT_TRUE(trackGuidMatches(nullptr, ""));
}

TEST_F(GuidText, IsEmptyWhileTheGuidFunctionIsUnbound)
{
    const auto trackText = trackGuidHex(track);
    {
        // Each entry is missing only until the end of this block.
        ScopedUnbind a(reaper_api::index::GetTrackGUID);
        ScopedUnbind b(reaper_api::index::TrackFX_GetFXGUID);
        ScopedUnbind c(reaper_api::index::TakeFX_GetFXGUID);
        EXPECT_EQ(trackGuidHex(track), "");
        EXPECT_EQ(trackFxGuidHex(track, fx), "");
        EXPECT_EQ(takeFxGuidHex(take, takeFx), "");
        // The track now reads as the empty text, so it no longer matches even its own earlier
        // text.
        EXPECT_FALSE(trackGuidMatches(track, trackText));
    }
    // The binding is back after the block and gives the same text as before.
    EXPECT_EQ(trackGuidHex(track), trackText);
}
