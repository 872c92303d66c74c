#include "modulation/modulators/EnvelopeShape.h"

#include <algorithm>
#include <cmath>

namespace
{
// Stage times are kept on a grid of a millionth of an x unit, the step of
// the carrier's stage sliders and far below a millisecond shown. A point is
// the single-precision sum of the times before it, and every such sum of
// times up to a few units rounds by less than half a step, so the times
// read back from the points land on the grid where they started: stages and
// points stay each other's round trip (the page's echo of the points, a
// restore, an undo) instead of moving in their last digits each time one
// stage is set.
constexpr double stageTimeSteps = 1.0e6;

float limitStage(int stage, double value)
{
    if (!std::isfinite(value))
        return 0.0f;
    value = std::max(value, 0.0);
    if (stage == sustainStage)
        return (float)std::min(value, 1.0);
    return (float)(std::round(value * stageTimeSteps) / stageTimeSteps);
}
} // namespace

float limitStageValue(int stage, float value)
{
    return limitStage(stage, (double)value);
}

double stageChangeOnGrid(int stage, double change)
{
    if (stage == sustainStage || !std::isfinite(change))
        return change;
    return std::round(change * stageTimeSteps) / stageTimeSteps;
}

std::vector<CurveAnchor> envelopeAnchors(const EnvelopeStages& s)
{
    const float x0 = s[0];
    const float x1 = x0 + s[1];
    const float x2 = x1 + s[2];
    const float x3 = x2 + s[3];
    const float x4 = x3 + s[5];
    return {
        {x0, 0.0f, 0.5f}, {x1, 1.0f, 0.5f}, {x2, 1.0f, 0.5f}, {x3, s[4], 0.5f}, {x4, 0.0f, 0.5f}};
}

EnvelopeStages envelopeStagesFromAnchors(const std::vector<CurveAnchor>& p)
{
    // The differences of two single-precision points are exact in double.
    const auto x = [&p](size_t i) { return (double)p[i].x; };
    const std::array<double, envelopeStageCount> raw{x(0),        x(1) - x(0), x(2) - x(1),
                                                     x(3) - x(2), p[3].y,      x(4) - x(3)};
    EnvelopeStages limited{};
    for (int stage = 0; stage < envelopeStageCount; ++stage)
        limited[(size_t)stage] = limitStage(stage, raw[(size_t)stage]);
    return limited;
}
