/*
 * Guards the vocabulary shared across the program: the names and rates of the sync divisions, the
 * volume curve and the identifiers of the state tree. The sync tests tie two tables and the name
 * parser together, so a name changed in only one of them fails here.
 */
#include "foundation/shared/Identifiers.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

#include <set>

TEST(SyncNames, ParseFindsExactNamesAndFallsBackToBar)
{
    struct Case
    {
        const char* name;
        int column, row;
    };
    // Rows are 0 straight, 1 dotted and 2 triplet. Bar names take a space before the D or T and
    // fractions do not, so "4BarD" and "1/4 D" are both unknown. Unknown names give column 3, row
    // 0, which is "Bar".
    const Case cases[] = {
        {"1/4T", 5, 2},   {"Bar D", 3, 1}, {"4Bar", 0, 0}, {"1/64T", 9, 2},
        {"2Bar T", 2, 2}, {"1/2D", 4, 1},  {"", 3, 0},     {"bar", 3, 0},
        {"1/4 D", 3, 0},  {"4BarD", 3, 0}, {" 1/4", 3, 0}, {"1/128", 3, 0},
    };
    for (const auto& c : cases)
    {
        const auto [column, row] = parseSyncName(c.name);
        EXPECT_EQ(column, c.column) << c.name;
        EXPECT_EQ(row, c.row) << c.name;
    }
}

TEST(SyncNames, TablesHoldTheSameThirtyNames)
{
    EXPECT_EQ(SyncRateTable.size(), 30u);
    std::set<juce::String> names;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 10; ++column)
        {
            const auto& name = SyncNameTable[(size_t)row][(size_t)column];
            // The set drops duplicates, so its final size of 30 proves the names distinct. With
            // each one found in the rate table, which also has 30 entries, the two tables hold the
            // same names.
            names.insert(name);
            EXPECT_EQ(SyncRateTable.count(name), 1u) << name;
            EXPECT_EQ(parseSyncName(name), std::make_pair(column, row)) << name;
        }
    EXPECT_EQ(names.size(), 30u);
}

TEST(SyncNames, RatesAreNearestFloatsAndRowsKeepTheirRatios)
{
    // Rates are cycles per bar. Dotted is two thirds of straight, 4 * 2/3 = 2.6666667, and triplet
    // is one and a half times it, 64 * 1.5 = 96.
    EXPECT_EQ(SyncRateTable.at("1/4D"), 2.6666667f);
    EXPECT_EQ(SyncRateTable.at("1/64T"), 96.0f);
    EXPECT_EQ(SyncRateTable.at("4Bar D"), static_cast<float>(1.0 / 6.0));
    EXPECT_EQ(SyncRateTable.at("3Bar D"), static_cast<float>(2.0 / 9.0));
    EXPECT_EQ(SyncRateTable.count("bar"), 0u);

    for (int column = 0; column < 10; ++column)
    {
        const double straight = SyncRateTable.at(SyncNameTable[0][(size_t)column]);
        // The tolerance scales with the rate because the table holds floats, whose rounding error
        // grows with the value.
        EXPECT_NEAR(SyncRateTable.at(SyncNameTable[1][(size_t)column]), straight * 2.0 / 3.0,
                    straight * 1e-6);
        EXPECT_NEAR(SyncRateTable.at(SyncNameTable[2][(size_t)column]), straight * 1.5,
                    straight * 1e-6);
    }
}

TEST(VolumeRange, ConvertsBothWaysWithClamping)
{
    struct Case
    {
        double normalised, gain;
    };
    // Gain is 4 * v * v, so 0.5 gives 1 and 0.25 gives 0.25. Input outside 0 to 1 is clamped
    // first: 1.2 gives 4, not 5.76.
    const Case toGain[] = {{0.5, 1.0}, {1.0, 4.0},  {1.2, 4.0},
                           {0.0, 0.0}, {-0.3, 0.0}, {0.25, 0.25}};
    for (const auto& c : toGain)
        EXPECT_NEAR(volumeRange.convertFrom0to1(c.normalised), c.gain, 1e-12) << c.normalised;

    struct GainCase
    {
        double gain, normalised;
    };
    const GainCase toNormalised[] = {{1.0, 0.5}, {4.0, 1.0}, {5.0, 1.0}, {0.0, 0.0}, {-1.0, 0.0}};
    for (const auto& c : toNormalised)
        EXPECT_NEAR(volumeRange.convertTo0to1(c.gain), c.normalised, 1e-12) << c.gain;

    // Conversions do not snap to the 0.01 interval.
    EXPECT_NEAR(volumeRange.convertFrom0to1(0.3), 0.36, 1e-12);
    // Snapping 0.123 to 0.12 would give about 0.1732 instead of 0.1754.
    EXPECT_NEAR(volumeRange.convertTo0to1(0.123), std::sqrt(0.123 / 4.0), 1e-12);
}

TEST(Identifiers, ComparisonIsCaseSensitive)
{
    EXPECT_EQ(IDs::Params, juce::Identifier("Params"));
    EXPECT_NE(IDs::Params, juce::Identifier("params"));
    EXPECT_EQ(IDs::frpatchExtension.toString(), ".frpatch");
    EXPECT_EQ(IDs::selected_slot.toString(), "selected_slot");

    juce::ValueTree root(IDs::Ferrulo);
    // The child differs from IDs::Params only in its first letter, so the lookup must return an
    // invalid tree.
    root.appendChild(juce::ValueTree("params"), nullptr);
    EXPECT_FALSE(root.getChildWithName(IDs::Params).isValid());
}
