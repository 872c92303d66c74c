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

// A slider or value that moved by more than this moved at all: what is left
// below is the rounding of a value on its way through REAPER (a slider read
// back in single precision, an envelope stage held as a float), not an edit.
constexpr double exchangeRounding = 1e-7;

// Two exchanged values differ by more than their rounding on the way.
inline bool movedAtAll(double a, double b)
{
    return std::abs(a - b) > exchangeRounding;
}
