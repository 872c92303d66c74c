#pragma once

// Finding the value a typed number stands for: the numbers typed texts and
// display texts read as, and the search of a parameter's display for the
// value it shows a number at. The display is given as a function, so that
// the search runs the same over REAPER's texts and over any other.

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace typed_value
{
// A typed number: leading blanks, a sign, digits with a fraction and an
// exponent, or inf and nan in any case, whatever the locale; the rest is
// ignored. The decimal point is the point, or the comma in a text without a
// point ("0,5" is a half, "1,000" still 1). Nothing when the text does not
// begin with a number. A number beyond the double range reads as infinity,
// as "inf" does. REAPER's display texts are read the same way.
std::optional<double> readTypedNumber(const juce::String& text);

// A number as typed values and display texts are compared: a negative zero
// ("-0.0 dB", a gain a hair below 0) just below zero, so that a typed 0 is
// not taken for it.
double comparable(double number);

// A text's number as typed values and display texts are compared: a zero
// written with a minus ("-0.0 dB") keeps its sign.
std::optional<double> readShownNumber(const juce::String& text);

// A display: the number its text at a normalised value reads as, as
// comparable() gives it; nothing when it gives no text or the text holds no
// number.
using Display = std::function<std::optional<double>(double)>;

// The value whose display text reads as the number nearest v (of two equally
// near, the lower value), when the display reads as a number at both ends
// and at 31 even steps between, and those numbers rise (or fall) from one
// end to the other; nothing otherwise. The value is a float, as the
// parameter holds it, so that the parameter shows what was found: the
// search runs over the floats from 0 to 1, whose bit patterns are in the
// order of their values.
std::optional<double> valueDisplaying(const Display& display, double v);
} // namespace typed_value
