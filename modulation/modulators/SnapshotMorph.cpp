/*
 * Blends two neighbouring curve tables sample by sample, after making the morph value finite and
 * bounded.
 */
#include "modulation/modulators/SnapshotMorph.h"

#include <algorithm>
#include <cmath>

namespace
{
// Far beyond any useful extrapolation, and small enough that q and the
// blended samples stay finite.
constexpr float morphLimit = 1.0e6f;

float finiteMorph(float morphValue)
{
    // std::clamp lets NaN through, and converting that to an index is undefined.
    if (!std::isfinite(morphValue))
        return 0.0f;
    return std::clamp(morphValue, -morphLimit, morphLimit);
}
} // namespace

bool blendSnapshots(const std::vector<CurveSamples>& snapshots, float morphValue, CurveSamples& out)
{
    const size_t n = snapshots.size();
    if (n < 2)
        return false;

    const float q = (float)(n - 1) * finiteMorph(morphValue);
    const float lastPair = (float)(n - 2);
    // With 4 snapshots, morphValue 0.5 gives q = 1.5, i = 1, f = 0.5; morphValue 1.2 gives q =
    // 3.6, i = 2, f = 1.6.
    const size_t i = q >= lastPair ? n - 2 : (q <= 0.0f ? 0 : (size_t)q);
    const float f = q - (float)i;

    const CurveSamples& from = snapshots[i];
    const CurveSamples& to = snapshots[i + 1];
    for (size_t j = 0; j < out.size(); ++j)
        out[j] = std::clamp(from[j] + (to[j] - from[j]) * f, 0.0f, 1.0f);
    return true;
}
