#pragma once

// Numbers in the state tree. Every number the plug-in keeps is finite: a NaN
// or an infinity (also as text the framework reads as one, such as "nan",
// "-inf" or "1e999") would freeze the modulation it feeds and outlive a save
// and a reload.

#include <juce_data_structures/juce_data_structures.h>

// True when the value reads as a finite number the way the framework reads
// it: a number or a truth value; text by its leading number (0 when it has
// none); anything else as 0.
bool readsAsFiniteNumber(const juce::var& value);

// True for the properties of the state tree that are read as numbers:
// positions, sizes and indices, values, ranges, depths and skews, rates and
// times, curve points, the view's zoom and pan. Flags and texts are not.
bool isNumberProperty(const juce::Identifier& property);

// Removes from `tree` and its descendants every number property whose value
// does not read as a finite number, so that it reads as absent; a tree from
// a stored state or a file goes through this before it is used.
void removeNonFiniteNumbers(juce::ValueTree tree);
