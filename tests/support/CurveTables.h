#pragma once

// Curve tables as the tests fill them by hand.

#include "modulation/realtime/CurveSampling.h"

namespace test_support
{
// Every sample at `level`: a flat curve.
inline CurveSamples constantCurve(float level)
{
    CurveSamples samples;
    samples.fill(level);
    return samples;
}
} // namespace test_support
