#pragma once

// Numbers in the state tree. Every number the plug-in keeps is finite: a NaN
// or an infinity (also as text that reads as one, such as "nan", "-inf",
// "1e999" or "2e4294967296") would freeze the modulation it feeds and outlive
// a save and a reload.

#include <juce_data_structures/juce_data_structures.h>

// True when the value reads as a finite number: a number or a truth value;
// text by its leading number as number_text::read reads it (0 when it has
// none, infinity beyond the double range); anything else as 0.
bool readsAsFiniteNumber(const juce::var& value);

// True for the properties of the state tree that are read as numbers:
// positions, sizes and indices, values, ranges, depths and skews, rates and
// times, curve points, the view's zoom and pan. Flags and texts are not.
bool isNumberProperty(const juce::Identifier& property);

// The value to keep for a number property: `value` itself, unless it is
// text that the framework's conversions, which every later use of the
// property runs, would read as another number than number_text::read does
// (see number_text::frameworkReadsAlike); then the shortest text of the
// number it reads as ("inf" beyond the double range), which they read alike.
juce::var keptNumber(const juce::var& value);

// The sizes of an LFO's grid ("gridX" cells across, "gridY" up) that the
// editor's fields allow; the editor draws the grid line by line.
constexpr int lfoGridLowest = 1;
constexpr int lfoGridHighest = 32;

// The shortest envelope length, in seconds, that the editor offers (its
// length slider's low end); the editor sets no longest.
constexpr double envLengthShortest = 0.125;

// Makes the numbers of a tree read from a stored state or a file (a preset,
// a patch) sound before it is used: removes from `tree` and its descendants
// every number property whose value does not read as a finite number, so
// that it reads as absent, and sets every other number property to its
// keptNumber, the grid sizes held to lfoGridLowest..lfoGridHighest and an
// envelope's length to envLengthShortest or longer (a value past an end
// becomes that end, as text when it was text). Every other number stays as
// stored, and so does an envelope's length however long: it is the user's.
void boundStoredNumbers(juce::ValueTree tree);
