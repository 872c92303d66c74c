/*
 * Checks that a GuidKey made from text matches a GUID in memory just when that GUID's text would
 * be equal, and matches a null pointer just for the empty text. The last test lets one thread
 * switch the key while another reads it, looking for a mix of two values.
 */
#include "modulation/graph/GuidKey.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{
// {01234567-89AB-CDEF-0123-456789ABCDEF} as REAPER keeps it in memory.
const GUID sample{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
// Differs from sample in the last byte only, so a comparison that stops early would take one for
// the other.
const GUID other{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEE}};

struct KeyCase
{
    const char* text;
    bool matchesSample;
    bool matchesNoGuid;
};

const KeyCase keyCases[] = {
    // The memory-order text: first three fields byte-reversed.
    {"67452301AB89EFCD0123456789ABCDEF", true, false},
    // The usual notation's digit order is another GUID.
    {"0123456789ABCDEF0123456789ABCDEF", false, false},
    // Texts the system never produces for a GUID match nothing.
    {"67452301ab89efcd0123456789abcdef", false, false},
    {"67452301AB89EFCD0123456789ABCDE", false, false},
    {"67452301AB89EFCD0123456789ABCDEF0", false, false},
    {"{67452301AB89EFCD0123456789ABCDE}", false, false},
    {"67452301AB89EFCD0123456789ABCDEG", false, false},
    {"None", false, false},
    // The empty text stands for "no GUID".
    {"", false, true},
};
} // namespace

TEST(GuidKey, MatchesExactlyWhenTheGuidTextWouldBeEqual)
{
    for (const auto& c : keyCases)
    {
        const GuidKey key{juce::String(c.text)};
        EXPECT_EQ(key.matches(&sample), c.matchesSample) << c.text;
        EXPECT_EQ(key.matches(nullptr), c.matchesNoGuid) << c.text;
        EXPECT_FALSE(key.matches(&other)) << c.text;
    }
}

TEST(GuidKey, SettingAgainReplacesTheWholeKey)
{
    GuidKey key{juce::String("67452301AB89EFCD0123456789ABCDEF")};
    key.set("None");
    EXPECT_FALSE(key.matches(&sample));
    key.set("");
    EXPECT_TRUE(key.matches(nullptr));
    EXPECT_FALSE(key.matches(&sample));
    key.set("67452301AB89EFCD0123456789ABCDEE");
    EXPECT_TRUE(key.matches(&other));
    EXPECT_FALSE(key.matches(&sample));
}

TEST(GuidKey, AReaderDuringChangesNeverSeesHalvesOfTwoKeys)
{
    GUID first;
    GUID second;
    std::memset(&first, 0x11, sizeof(GUID));
    std::memset(&second, 0x22, sizeof(GUID));
    // Bytes 0 to 7 come from one GUID and 8 to 15 from the other: what a reader would see between
    // two 8-byte writes.
    GUID mixed = first;
    std::memset(reinterpret_cast<unsigned char*>(&mixed) + 8, 0x22, 8);
    GUID mixedOtherWay = second;
    std::memset(reinterpret_cast<unsigned char*>(&mixedOtherWay) + 8, 0x11, 8);
    // With all bytes alike, the byte order of the fields makes no difference to the text.
    const juce::String firstText = juce::String::repeatedString("11", 16);
    const juce::String secondText = juce::String::repeatedString("22", 16);

    GuidKey key{firstText};
    std::atomic<bool> done{false};
    std::thread writer(
        [&]
        {
            // The key starts as firstText and i = 0 sets secondText, so each call really changes
            // the value.
            for (int i = 0; i < 200000; ++i)
                key.set(i % 2 == 0 ? secondText : firstText);
            done = true;
        });
    int torn = 0;
    while (!done)
        if (key.matches(&mixed) || key.matches(&mixedOtherWay))
            ++torn;
    writer.join();
    EXPECT_EQ(torn, 0);
}
