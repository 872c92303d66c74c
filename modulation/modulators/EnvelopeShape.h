#pragma once

#include "modulation/modulators/CurveAnchor.h"

#include <array>
#include <vector>

// The six stage values of an envelope, in stage order: delay, attack, hold,
// decay (times in x units), sustain (a level 0..1), release (x units).
using EnvelopeStages = std::array<float, 6>;

constexpr int envelopeStageCount = 6;
constexpr int sustainStage = 4;
constexpr EnvelopeStages defaultEnvelopeStages{0.0f, 0.15f, 0.15f, 0.25f, 0.6f, 0.45f};

// A stage value as the envelope accepts it: not below 0, a sustain level not
// above 1, a time rounded to a millionth of an x unit, and 0 for a value that
// is not a finite number.
float limitStageValue(int stage, float value);

// A change of a stage on the grid its times are kept on: a time's rounded to
// a millionth of an x unit, a sustain level's as it is.
double stageChangeOnGrid(int stage, double change);

// The five straight points of an envelope: (delay, 0), then up to 1 after the
// attack, held for the hold time, down to the sustain level after the decay,
// and back to 0 after the release.
std::vector<CurveAnchor> envelopeAnchors(const EnvelopeStages& stages);

// The stage values read back from the first five points (at least five
// required), each limited as limitStageValue does; for stages so limited,
// envelopeStagesFromAnchors(envelopeAnchors(stages)) gives them back exactly.
EnvelopeStages envelopeStagesFromAnchors(const std::vector<CurveAnchor>& points);
