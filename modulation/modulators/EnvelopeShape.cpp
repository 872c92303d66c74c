#include "modulation/modulators/EnvelopeShape.h"

#include <algorithm>
#include <cmath>

float limitStageValue(int stage, float value)
{
    if (!std::isfinite(value))
        return 0.0f;
    value = std::max(value, 0.0f);
    return stage == sustainStage ? std::min(value, 1.0f) : value;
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
    const EnvelopeStages raw{p[0].x,          p[1].x - p[0].x, p[2].x - p[1].x,
                             p[3].x - p[2].x, p[3].y,          p[4].x - p[3].x};
    EnvelopeStages limited{};
    for (int stage = 0; stage < envelopeStageCount; ++stage)
        limited[(size_t)stage] = limitStageValue(stage, raw[(size_t)stage]);
    return limited;
}
