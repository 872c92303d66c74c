#pragma once

#include "modulation/realtime/CurveSampling.h"

#include <vector>

// Blends two neighbouring morph snapshot tables at morphValue into out:
// q = (N - 1) * morphValue picks the pair i, i + 1 (i limited to 0..N - 2)
// and the fraction q - i, which is not limited, so a value outside 0..1
// extrapolates from the first or last pair. Samples are limited to the level
// range 0..1 and a non-finite morphValue counts as 0. Returns false, leaving
// out alone, with fewer than two snapshots.
bool blendSnapshots(const std::vector<CurveSamples>& snapshots, float morphValue,
                    CurveSamples& out);
