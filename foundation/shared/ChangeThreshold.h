#pragma once

#include <cmath>

// Values handed between the state tree, REAPER's sliders and the audio pass
// (normalised values, rates) count as changed only when they move by more
// than this; smaller moves are rounding on the way, not edits.
constexpr double valueChangeThreshold = 0.001;

// Two exchanged values differ by more than valueChangeThreshold.
inline bool changedBeyondThreshold(double a, double b)
{
    return std::abs(a - b) > valueChangeThreshold;
}
