/*
 * Checks that modulation curves become fixed tables of levels, that such tables blend by a morph
 * position, and that envelope stages and curve points convert into each other. A list of anchors,
 * each a position, a level and a tension, goes through `sampleCurve`, and the tests read single
 * table entries or scan them all. The blending tests start from constant tables, so an expected
 * result is plain arithmetic on levels. The envelope tests go from stages to five anchors and back
 * without sampling. Broken input (NaN, infinities, wrong order, too few items) is held to a
 * defined result throughout.
 */
#include "modulation/realtime/CurveSampling.h"
#include "modulation/modulators/EnvelopeShape.h"
#include "modulation/modulators/SnapshotMorph.h"
#include "support/CurveTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
using test_support::constantCurve;

// The success check sits inside the helper, so a curve passed here needs at least one usable
// point; a curve that must be refused has to call `sampleCurve` directly.
CurveSamples sampled(const std::vector<CurveAnchor>& points, StepRule rule = StepRule::laterPoint)
{
    CurveSamples out{};
    EXPECT_TRUE(sampleCurve(points, rule, out));
    return out;
}
} // namespace

TEST(CurveSampling, StraightRampGivesIndexOver1023)
{
    const auto t = sampled({{0.0f, 0.0f, 0.5f}, {1.0f, 1.0f, 0.5f}});
    for (int j = 0; j < curveTableSize; ++j)
        ASSERT_FLOAT_EQ(t[(size_t)j], (float)j / 1023.0f) << "sample " << j;
}

// Sample 512 lies at 512/1023, just past the middle. With tension 0 the exponent is 10 and
// 0.5005^10 gives about 0.00099. With tension 1 the exponent is 0.1, and 0.067 matches 1 -
// 0.4995^0.1, the mirrored form; 0.5005^0.1 would give about 0.933, above the line.
TEST(CurveSampling, TensionBendsTheSegmentBelowTheLineOnBothSides)
{
    struct Case
    {
        float tension;
        float expectedAt512;
    };
    const Case cases[] = {{0.0f, 0.00099f},
                          {0.25f, 0.230f},
                          {0.5f, 512.0f / 1023.0f},
                          {0.75f, 0.279f},
                          {1.0f, 0.067f}};
    for (const auto& c : cases)
    {
        const auto t = sampled({{0.0f, 0.0f, c.tension}, {1.0f, 1.0f, 0.5f}});
        EXPECT_NEAR(t[512], c.expectedAt512, 0.0006f) << "tension " << c.tension;
    }
    EXPECT_FLOAT_EQ(tensionExponent(0.0f), 10.0f);
    EXPECT_FLOAT_EQ(tensionExponent(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(tensionExponent(1.0f), 0.1f);
}

TEST(CurveSampling, SinglePointIsFlat)
{
    const auto t = sampled({{0.3f, 0.7f, 0.1f}});
    for (float v : t)
        ASSERT_FLOAT_EQ(v, 0.7f);
}

// Sample 200 is at about 0.196, before the first point at 0.25, and sample 600 at about 0.587,
// past the last at 0.5: the end levels are held, neither extrapolated nor dropped to 0.
TEST(CurveSampling, LevelsBeforeTheFirstAndAfterTheLastPoint)
{
    const auto t = sampled({{0.25f, 0.4f, 0.5f}, {0.5f, 0.8f, 0.5f}});
    EXPECT_FLOAT_EQ(t[0], 0.4f);
    EXPECT_FLOAT_EQ(t[200], 0.4f);
    EXPECT_FLOAT_EQ(t[600], 0.8f);
    EXPECT_FLOAT_EQ(t[1023], 0.8f);
}

TEST(CurveSampling, StepAtTheStartTakesTheLaterPointExceptInSnapshots)
{
    // Two points share position 0, so sample 0 falls exactly on the step and the rule alone
    // decides between 0.2 and 0.9.
    const std::vector<CurveAnchor> points{
        {0.0f, 0.2f, 0.5f}, {0.0f, 0.9f, 0.5f}, {1.0f, 0.4f, 0.5f}};
    EXPECT_FLOAT_EQ(sampled(points, StepRule::laterPoint)[0], 0.9f);
    EXPECT_FLOAT_EQ(sampled(points, StepRule::earlierPoint)[0], 0.2f);
    // Past the step both follow the segment from the second point.
    EXPECT_NEAR(sampled(points, StepRule::earlierPoint)[1023], 0.4f, 1e-6f);
}

TEST(CurveSampling, UnvalidatedPointsStillGiveAFiniteLevelTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::vector<CurveAnchor>> curves{
        {{1.0f, 1.0f, 0.5f}, {0.0f, 0.0f, 0.5f}, {0.5f, 0.2f, 0.5f}},   // unsorted
        {{0.0f, -3.0f, 0.5f}, {0.5f, 7.0f, 0.0f}, {1.0f, 1e30f, 1.0f}}, // levels out of range
        {{-2.0f, 0.5f, 0.5f}, {4.0f, 0.1f, 0.5f}},                      // positions out of range
        {{nan, 0.5f, 0.5f}, {0.2f, nan, 0.5f}, {0.5f, 0.3f, nan}, {1.0f, 0.6f, 0.5f}},
        {{0.0f, inf, 0.5f}, {inf, 0.2f, 0.5f}, {0.4f, 0.1f, -40.0f}, {0.9f, 0.9f, 1e9f}},
        {{0.5f, 0.5f, 0.5f}, {0.5f, 0.1f, 0.5f}, {0.5f, 0.9f, 0.5f}}, // all on one x
    };
    for (size_t c = 0; c < curves.size(); ++c)
    {
        // Both rules run over each curve, since points sharing one position, as in the last curve,
        // leave no segment width to divide by.
        for (StepRule rule : {StepRule::laterPoint, StepRule::earlierPoint})
        {
            const auto t = sampled(curves[c], rule);
            for (float v : t)
            {
                ASSERT_TRUE(std::isfinite(v)) << "curve " << c;
                ASSERT_GE(v, 0.0f) << "curve " << c;
                ASSERT_LE(v, 1.0f) << "curve " << c;
            }
        }
    }

    // Unsorted points sample as the same points in order.
    EXPECT_EQ(sampled(curves[0]),
              sampled({{0.0f, 0.0f, 0.5f}, {0.5f, 0.2f, 0.5f}, {1.0f, 1.0f, 0.5f}}));
}

TEST(CurveSampling, NoUsablePointGivesNoTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CurveSamples out;
    // A nonzero fill shows that a refused curve clears the table: the zeros expected at the end
    // cannot be left over from before the calls.
    out.fill(0.5f);
    EXPECT_FALSE(sampleCurve({}, StepRule::laterPoint, out));
    EXPECT_FALSE(sampleCurve({{nan, 0.5f, 0.5f}, {0.5f, nan, 0.5f}}, StepRule::laterPoint, out));
    EXPECT_EQ(out, constantCurve(0.0f));
}

TEST(SnapshotMorph, BlendsNeighbouringSnapshotsAndExtrapolatesOutside)
{
    const std::vector<CurveSamples> three{constantCurve(0.5f), constantCurve(0.6f),
                                          constantCurve(0.7f)};
    struct Case
    {
        float morph;
        float expected;
    };
    // With three snapshots the morph spans two intervals: 0.25 * 2 = 0.5 is halfway from 0.5 to
    // 0.6, giving 0.55. Outside 0 to 1 the nearest pair is carried on: 1.5 * 2 = 3 is two
    // intervals past the middle snapshot, so 0.6 + 2 * 0.1 = 0.8. A huge finite morph ends at the
    // level limit of 1, while minus infinity gives the first snapshot instead of running down to
    // 0.
    const Case cases[] = {
        {0.0f, 0.5f},
        {0.25f, 0.55f},
        {0.75f, 0.65f},
        {1.0f, 0.7f}, // 1 gives exactly the last snapshot
        {1.5f, 0.8f},
        {-0.5f, 0.4f},                                   // extrapolation from the end pairs
        {std::numeric_limits<float>::quiet_NaN(), 0.5f}, // not a number counts as 0
        {1e30f, 1.0f},
        {-std::numeric_limits<float>::infinity(), 0.5f},
    };
    for (const auto& c : cases)
    {
        CurveSamples out{};
        ASSERT_TRUE(blendSnapshots(three, c.morph, out));
        EXPECT_NEAR(out[100], c.expected, 1e-5f) << "morph " << c.morph;
        EXPECT_TRUE(std::isfinite(out[1023]));
    }
}

// Unlike a refused `sampleCurve`, a refused blend leaves the output table as it was, even when the
// one snapshot given differs from it.
TEST(SnapshotMorph, FewerThanTwoSnapshotsChangeNothing)
{
    CurveSamples out = constantCurve(0.3f);
    EXPECT_FALSE(blendSnapshots({}, 0.5f, out));
    EXPECT_FALSE(blendSnapshots({constantCurve(0.9f)}, 0.5f, out));
    EXPECT_EQ(out, constantCurve(0.3f));
}

TEST(EnvelopeShape, DefaultStagesPutSustainAt055AndTheEndAt1)
{
    const auto points = envelopeAnchors(defaultEnvelopeStages);
    ASSERT_EQ(points.size(), 5u);
    // The positions are running sums of the stage times: 0.15, then 0.15 more, then 0.25 reaches
    // 0.55, and the last 0.45 ends at 1. Stage 4 is a level, not a time, and appears as the fourth
    // point's 0.6.
    const float xs[] = {0.0f, 0.15f, 0.3f, 0.55f, 1.0f};
    const float ys[] = {0.0f, 1.0f, 1.0f, 0.6f, 0.0f};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(points[i].x, xs[i], 1e-6f) << "point " << i;
        EXPECT_FLOAT_EQ(points[i].y, ys[i]) << "point " << i;
        EXPECT_FLOAT_EQ(points[i].tension, 0.5f);
    }

    const auto back = envelopeStagesFromAnchors(points);
    for (size_t s = 0; s < back.size(); ++s)
        EXPECT_NEAR(back[s], defaultEnvelopeStages[s], 1e-6f) << "stage " << s;
}

// Stages and points are each other's round trip, exactly: the page echoes
// the points of every stage set, a restore and an undo read the points, and
// any difference in the last digits of one stage moved the others (the
// release followed the attack's history).
TEST(EnvelopeShape, StagesAndPointsGiveEachOtherBackExactly)
{
    const auto roundTrip = [](const EnvelopeStages& set)
    {
        EnvelopeStages stages{};
        // Limiting comes first and may change a value; the exact comparison is with the limited
        // stages, so only the conversion itself must lose nothing.
        for (int k = 0; k < envelopeStageCount; ++k)
            stages[(size_t)k] = limitStageValue(k, set[(size_t)k]);
        const auto points = envelopeAnchors(stages);
        const auto back = envelopeStagesFromAnchors(points);
        EXPECT_EQ(back, stages);
        const auto again = envelopeAnchors(back);
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(again[i].x, points[i].x) << "point " << i;
    };
    roundTrip(defaultEnvelopeStages);
    roundTrip({0.0f, 0.4f, 0.15f, 0.25f, 0.6f, 0.17000014f}); // a link's leftovers
    roundTrip({0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 2.0f});          // the page's largest times
    roundTrip({1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f});          // the sliders' largest

    // A fixed seed makes a failing set reproducible with the same standard library.
    std::mt19937 random(20261215);
    std::uniform_real_distribution<float> time(0.0f, 1.0f);
    for (int n = 0; n < 20000; ++n)
        roundTrip({time(random), time(random), time(random), time(random), time(random),
                   2.0f * time(random)});

    // Points the page drew read back onto the grid, a millionth at most away.
    const auto drawn = envelopeStagesFromAnchors({{0.1f, 0.0f, 0.5f},
                                                  {0.3f, 1.0f, 0.5f},
                                                  {0.4f, 1.0f, 0.5f},
                                                  {0.7f, 0.4f, 0.5f},
                                                  {1.5f, 0.0f, 0.5f}});
    // The times are differences of neighbouring positions, such as 1.5 - 0.7 = 0.8, and 0.4 is the
    // fourth point's level. The exact comparison relies on rounding to the grid: in floats 0.7 -
    // 0.4 misses 0.3 by the last digit.
    const EnvelopeStages expected{0.1f, 0.2f, 0.1f, 0.3f, 0.4f, 0.8f};
    EXPECT_EQ(drawn, expected);
}

TEST(EnvelopeShape, StageValuesAreLimited)
{
    EXPECT_FLOAT_EQ(limitStageValue(4, 1.7f), 1.0f);
    EXPECT_FLOAT_EQ(limitStageValue(2, -0.3f), 0.0f);
    EXPECT_FLOAT_EQ(limitStageValue(5, 3.5f), 3.5f); // times may pass 1
    EXPECT_FLOAT_EQ(limitStageValue(1, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // Infinity is treated like NaN and becomes 0, not the upper limit of 1 that a large finite
    // level gets.
    EXPECT_FLOAT_EQ(limitStageValue(4, std::numeric_limits<float>::infinity()), 0.0f);

    // Points out of order read back as non-negative stage times.
    const auto stages = envelopeStagesFromAnchors({{0.5f, 0.0f, 0.5f},
                                                   {0.2f, 1.0f, 0.5f},
                                                   {0.3f, 1.0f, 0.5f},
                                                   {0.1f, 2.0f, 0.5f},
                                                   {0.9f, 0.0f, 0.5f}});
    // The second point lies before the first (0.2 - 0.5) and the fourth before the third (0.1 -
    // 0.3), so both times stop at 0; the fourth point's level of 2 is cut to 1.
    EXPECT_FLOAT_EQ(stages[1], 0.0f);
    EXPECT_FLOAT_EQ(stages[3], 0.0f);
    EXPECT_FLOAT_EQ(stages[4], 1.0f);
}
