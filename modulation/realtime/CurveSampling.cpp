/*
 * Turns curve points into a table of evenly spaced levels. sampleCurve first has the points
 * filtered, limited and sorted, then evaluates every table position: the end levels hold outside
 * the points' range, and segments between are shaped by their first point's tension. The helpers
 * that take a point list rely on it being non-empty and in ascending x.
 */
#include "modulation/realtime/CurveSampling.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float stepWidth = 1.0e-6f;

float levelAtOrBeforeStart(const std::vector<CurveAnchor>& p, StepRule stepRule)
{
    if (stepRule == StepRule::earlierPoint)
        return p.front().y;

    // A vertical step at the start takes the level of the last point of the
    // leading run that shares the first x.
    size_t last = 0;
    // Points at x = 0, 0 and 0.5 with levels 0.2, 0.8 and 1 start the curve at 0.8; the
    // earlierPoint rule starts it at 0.2.
    while (last + 1 < p.size() && std::abs(p[last + 1].x - p.front().x) < stepWidth)
        ++last;
    return p[last].y;
}

size_t segmentContaining(const std::vector<CurveAnchor>& p, float t)
{
    for (size_t i = 0; i + 1 < p.size(); ++i)
        if (p[i].x <= t && t <= p[i + 1].x)
            return i;
    return 0;
}

float sampleAt(const std::vector<CurveAnchor>& p, StepRule stepRule, float t)
{
    if (p.size() == 1)
        return p.front().y;
    if (t <= p.front().x)
        return levelAtOrBeforeStart(p, stepRule);
    if (t >= p.back().x)
        return p.back().y;

    const size_t i = segmentContaining(p, t);
    const CurveAnchor& a = p[i];
    const CurveAnchor& b = p[i + 1];
    // A segment this narrow takes the level of one end, so shapedSegmentValue is not asked to
    // divide by a zero width.
    if (std::abs(b.x - a.x) < stepWidth)
        return stepRule == StepRule::laterPoint ? b.y : a.y;
    return shapedSegmentValue(a, b, t);
}
} // namespace

float tensionExponent(float tension)
{
    if (tension == 0.5f)
        return 1.0f;
    if (tension < 0.5f)
    {
        // Tension 0.25 gives d = 0.5 and exponent 9 * 0.125 + 1 = 2.125; tension 0.75 gives the
        // reciprocal, about 0.47.
        const float d = 1.0f - 2.0f * tension;
        return 9.0f * d * d * d + 1.0f;
    }
    const float d = 2.0f * tension - 1.0f;
    return 1.0f / (9.0f * d * d * d + 1.0f);
}

float shapedSegmentValue(const CurveAnchor& a, const CurveAnchor& b, float t)
{
    // Keeps both u and 1 - u from going negative, which std::pow would answer with NaN for a
    // fractional exponent.
    const float u = std::clamp((t - a.x) / (b.x - a.x), 0.0f, 1.0f);
    const float e = tensionExponent(a.tension);
    const float s = a.tension > 0.5f ? 1.0f - std::pow(1.0f - u, e) : std::pow(u, e);
    return a.y + (b.y - a.y) * s;
}

std::vector<CurveAnchor> sanitiseAnchors(const std::vector<CurveAnchor>& points)
{
    std::vector<CurveAnchor> result;
    result.reserve(points.size());
    for (CurveAnchor p : points)
    {
        // A NaN x would also break the ordering the sort below depends on.
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            continue;
        p.y = std::clamp(p.y, 0.0f, 1.0f);
        p.tension = std::isfinite(p.tension) ? std::clamp(p.tension, 0.0f, 1.0f) : 0.5f;
        result.push_back(p);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const CurveAnchor& a, const CurveAnchor& b) { return a.x < b.x; });
    return result;
}

bool sampleCurve(const std::vector<CurveAnchor>& points, StepRule stepRule, CurveSamples& out)
{
    out.fill(0.0f);
    const std::vector<CurveAnchor> p = sanitiseAnchors(points);
    if (p.empty())
        return false;

    for (int j = 0; j < curveTableSize; ++j)
        out[(size_t)j] = sampleAt(p, stepRule, (float)j / 1023.0f);
    return true;
}
