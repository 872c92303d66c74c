/*
 * Publishes sample tables into a CurveTable and reads them back with lookup and copyActive. Each
 * publish flips the active index between 0 and 1, and before the first one a lookup answers false.
 * The single-threaded cases pin down the values between samples, at jumps and outside the cycle.
 * The last case lets a second thread read while the test's own thread publishes, and recognises a
 * mixture of two builds by giving every sample of a build the same level.
 */
#include "modulation/realtime/CurveTable.h"

#include "support/CurveTables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
using test_support::constantCurve;

float lookedUp(const CurveTable& table, float phase)
{
    // -1 lies outside the samples published here, so a lookup that leaves the value unwritten also
    // fails the caller's comparison. EXPECT rather than ASSERT, which cannot be used in a function
    // returning a value.
    float value = -1.0f;
    EXPECT_TRUE(table.lookup(phase, value));
    return value;
}
} // namespace

TEST(CurveTable, StartsAsAnUnreadyRamp)
{
    CurveTable table;
    EXPECT_FALSE(table.isReady());
    EXPECT_EQ(table.getActiveTable(), 0);

    float value = -1.0f;
    EXPECT_FALSE(table.lookup(0.5f, value));
    EXPECT_FLOAT_EQ(value, -1.0f);
}

TEST(CurveTable, EveryPublishFlipsAndTheLatestIsRead)
{
    CurveTable table;
    table.publish(constantCurve(0.25f));
    EXPECT_TRUE(table.isReady());
    EXPECT_EQ(table.getActiveTable(), 1);
    EXPECT_FLOAT_EQ(lookedUp(table, 0.3f), 0.25f);

    table.publish(constantCurve(0.75f));
    EXPECT_EQ(table.getActiveTable(), 0);
    EXPECT_FLOAT_EQ(lookedUp(table, 0.3f), 0.75f);

    CurveSamples copy{};
    ASSERT_TRUE(table.copyActive(copy));
    EXPECT_EQ(copy, constantCurve(0.75f));
}

TEST(CurveTable, LookupInterpolatesExceptAcrossJumps)
{
    CurveSamples samples{};
    for (int j = 0; j < curveTableSize; ++j)
        samples[(size_t)j] = j < 512 ? 0.1f : 0.9f; // one jump between 511 and 512
    samples[100] = 0.2f;
    samples[101] = 0.4f;

    CurveTable table;
    table.publish(samples);

    const float at100 = 100.0f / 1023.0f;
    const float quarterStep = 0.25f / 1023.0f;
    // Two quarter steps are half way from 0.2 to 0.4, hence 0.3; one gives 0.2 + 0.25 * 0.2 =
    // 0.25.
    EXPECT_NEAR(lookedUp(table, at100 + 2 * quarterStep), 0.3f, 1e-4f);
    EXPECT_NEAR(lookedUp(table, at100 + quarterStep), 0.25f, 1e-4f);

    // The step from 0.1 to 0.9 counts as a jump, so the nearer sample is taken whole; a blend at
    // fraction 0.4 would give 0.42.
    const float at511 = 511.0f / 1023.0f;
    EXPECT_FLOAT_EQ(lookedUp(table, at511 + 1.6f * quarterStep), 0.1f); // frac 0.4: earlier sample
    EXPECT_FLOAT_EQ(lookedUp(table, at511 + 2.4f * quarterStep), 0.9f); // frac 0.6: later sample
}

TEST(CurveTable, PhasesOutsideTheTableUseItsEnds)
{
    CurveSamples samples{};
    for (int j = 0; j < curveTableSize; ++j)
        samples[(size_t)j] = 0.2f + 0.5f * (float)j / 1023.0f;
    CurveTable table;
    table.publish(samples);

    EXPECT_FLOAT_EQ(lookedUp(table, 1.0f), 0.7f);
    EXPECT_FLOAT_EQ(lookedUp(table, 5.0f), 0.7f);
    EXPECT_FLOAT_EQ(lookedUp(table, -3.0f), 0.2f);
    EXPECT_FLOAT_EQ(lookedUp(table, std::numeric_limits<float>::quiet_NaN()), 0.2f);
    // Infinity reads the first sample although 5.0 reads the last: phases that are not finite go
    // with NaN and not with the clamp.
    EXPECT_FLOAT_EQ(lookedUp(table, std::numeric_limits<float>::infinity()), 0.2f);
}

// The message thread publishes constant tables as fast as it can while a
// reader samples them: every read must come from one whole table, never half
// of one build and half of another.
TEST(CurveTable, ConcurrentReaderOnlySeesWholeTables)
{
    CurveTable table;
    table.publish(constantCurve(0.0f));

    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::atomic<long> tornReads{0};
    std::atomic<long> skipped{0};

    // Levels are multiples of 1/4096 below 0.5, so no two differ by more than
    // the jump threshold; read at a fraction near 0.3 between two samples, a
    // blend of two different builds is no such multiple.
    auto isWholeLevel = [](float v)
    {
        // Multiplying by 4096, a power of two, is exact in float, so the comparison needs no
        // tolerance. Levels 1 / 4096 and 2 / 4096 blended at 0.3 would scale to 1.3 and be caught.
        const float scaled = v * 4096.0f;
        return scaled == std::floor(scaled) && scaled >= 0.0f && scaled < 2048.0f;
    };

    std::thread reader(
        [&]
        {
            CurveSamples copy{};
            unsigned j = 0;
            while (!stop.load(std::memory_order_relaxed))
            {
                float v = 0.0f;
                const float phase = ((float)(j++ % 1023) + 0.3f) / 1023.0f;
                if (table.lookup(phase, v))
                {
                    if (!isWholeLevel(v))
                        tornReads.fetch_add(1);
                }
                else
                {
                    skipped.fetch_add(1);
                }
                if (j % 64 == 0 && table.copyActive(copy))
                {
                    for (float sample : copy)
                        if (sample != copy[0])
                        {
                            tornReads.fetch_add(1);
                            break;
                        }
                }
                reads.fetch_add(1, std::memory_order_relaxed);
            }
        });

    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    int build = 0;
    while (std::chrono::steady_clock::now() < until)
    {
        ++build;
        table.publish(constantCurve((float)(build % 2048) / 4096.0f));
    }
    // The reader is joined before the counters are checked, so their totals are final.
    stop = true;
    reader.join();

    EXPECT_EQ(tornReads.load(), 0) << "builds " << build << ", reads " << reads.load();
    EXPECT_GT(reads.load(), 0);
    EXPECT_GT(build, 100);
    // Every pass counts as a read, a skipped one too, so this holds as soon as a single lookup
    // succeeded.
    EXPECT_LT(skipped.load(), reads.load()); // the reader is not starved
}
