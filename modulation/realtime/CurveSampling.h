#pragma once

#include "modulation/modulators/CurveAnchor.h"

#include <array>
#include <vector>

// Sampling of curve points into the fixed 1,024-sample tables the audio
// thread reads. Sample j stands for curve position j / 1023.
constexpr int curveTableSize = 1024;
using CurveSamples = std::array<float, curveTableSize>;

// Exponent of a segment whose first point has tension k: 1 at 0.5, rising to
// 10 towards 0 and falling to 0.1 towards 1.
float tensionExponent(float tension);

// Value of the segment from a to b at curve position t (a.x < t < b.x), shaped
// by a's tension.
float shapedSegmentValue(const CurveAnchor& a, const CurveAnchor& b, float t);

// How a vertical step (two points less than 1e-6 apart in x) is sampled.
enum class StepRule
{
    laterPoint,  // the level after the step: curve tables of the node's own points
    earlierPoint // the level before the step: morph snapshot tables
};

// Points as they may arrive from the page or a patch file, made safe to
// sample: points with a non-finite x or y are dropped, y is limited to 0..1,
// a non-finite tension counts as straight and tension is limited to 0..1, and
// the points are put in ascending x (equal x keep their order).
std::vector<CurveAnchor> sanitiseAnchors(const std::vector<CurveAnchor>& points);

// Fills out with the curve through points (sanitised first). Returns false,
// with out all zeros, when no usable point remains.
bool sampleCurve(const std::vector<CurveAnchor>& points, StepRule stepRule, CurveSamples& out);
