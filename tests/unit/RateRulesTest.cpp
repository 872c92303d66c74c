/*
 * Pins down how modulation rates are worked out: a free rate in hertz from a normalised value, and
 * a synced rate from a division name, where the value picks a column and the current name picks
 * the row.
 */
#include "modulation/modulators/RateRules.h"

#include <gtest/gtest.h>

#include <limits>

TEST(RateRules, FreeRateIsFifteenTimesTheFourthPower)
{
    EXPECT_DOUBLE_EQ(freeRateToHz(0.0), 0.0);
    // 15 * 0.5^4 is 0.9375, and 15 * 0.8^4 is 15 * 0.4096 = 6.144.
    EXPECT_DOUBLE_EQ(freeRateToHz(0.5), 0.9375);
    EXPECT_NEAR(freeRateToHz(0.8), 6.144, 1e-12);
    EXPECT_DOUBLE_EQ(freeRateToHz(1.0), 15.0);
}

TEST(RateRules, DivisionNamesGiveCyclesPerBarAndUnknownNamesOneCycle)
{
    EXPECT_FLOAT_EQ(cyclesPerBarFor("Bar"), 1.0f);
    EXPECT_FLOAT_EQ(cyclesPerBarFor("1/4"), 4.0f);
    EXPECT_FLOAT_EQ(cyclesPerBarFor("4Bar"), 0.25f);
    EXPECT_FLOAT_EQ(cyclesPerBarFor("1/8T"), 12.0f);
    // Names must match exactly: the trailing space makes this an unknown name, which gives 1 and
    // not 4.
    EXPECT_FLOAT_EQ(cyclesPerBarFor("1/4 "), 1.0f);
    EXPECT_FLOAT_EQ(cyclesPerBarFor(""), 1.0f);
}

TEST(RateRules, SyncModeIsAnyTextBeginningWithSync)
{
    for (const char* text : {"SYNC", "Sync", "sync", "sYnC 1/4", "Synced"})
        EXPECT_TRUE(isSyncModeText(text)) << text;
    for (const char* text : {"FREE", "", "Syn", " SYNC", "async"})
        EXPECT_FALSE(isSyncModeText(text)) << text;
}

TEST(RateRules, NormalisedValuePicksAColumnRoundingHalvesUp)
{
    struct Case
    {
        double v;
        int column;
    };
    // The column is v * 9 rounded: 0.5 gives 4.5 and so 5, 0.056 gives 0.504 and so 1. Values
    // outside 0 to 1 clamp to the end columns, and NaN gives 0.
    const Case cases[] = {
        {0.0, 0},  {0.5, 5}, {0.6, 5},  {0.7, 6},   {1.0, 9},
        {-0.4, 0}, {2.0, 9}, {0.05, 0}, {0.056, 1}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(syncColumnFor(c.v), c.column) << "v " << c.v;
}

TEST(RateRules, DivisionStaysInTheRowOfTheCurrentRate)
{
    // 0.856 * 9 is 7.704, hence column 8, the 1/32 column. An unknown current rate uses the
    // straight row.
    EXPECT_EQ(syncDivisionFor(0.856, "1/4"), "1/32");
    EXPECT_EQ(syncDivisionFor(0.856, "1/4D"), "1/32D");
    EXPECT_EQ(syncDivisionFor(0.0, "Bar T"), "4Bar T");
    EXPECT_EQ(syncDivisionFor(1.0, "no such rate"), "1/64");
}
