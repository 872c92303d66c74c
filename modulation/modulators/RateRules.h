#pragma once

#include <juce_core/juce_core.h>

// Rate rules shared by every place that sets an LFO's speed.

// Free rate in Hz for a normalised free rate v: 15 * v^4.
double freeRateToHz(double v);

// Cycles per bar of a division name; 1 for a name that is not a division.
float cyclesPerBarFor(const juce::String& divisionName);

// Synced when the mode text begins with "Sync" in any letter case.
bool isSyncModeText(const juce::String& modeText);

// Column of the division row picked by a normalised value: v * 9 rounded to
// the nearest integer (halves away from zero), limited to 0..9.
int syncColumnFor(double v);

// The division picked by a normalised value within the row (straight,
// dotted or triplet) of the current division name ("Bar" for an unknown one).
juce::String syncDivisionFor(double v, const juce::String& currentDivision);
