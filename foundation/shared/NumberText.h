#pragma once

// Reading numbers that come as text from outside: attributes of stored states
// and files, values the page sends as text, typed values, REAPER's value
// texts. The framework's own text-to-double reading (behind
// juce::String::getDoubleValue and every conversion of a juce::var holding
// text) adds up an exponent in a plain int, so that a long one overflows,
// which is undefined and reads as a wrong finite value ("2e4294967296" as
// 2). Such text is read here first, by the C++ library, which reports a
// number beyond the double range.

#include <juce_core/juce_core.h>

#include <optional>

namespace number_text
{
// The number at the start of `text`: leading blanks skipped, an optional
// sign, then digits with an optional point fraction and exponent, or the
// words inf or nan in any case; the point is the decimal separator whatever
// the locale, and the rest of the text is ignored. A text that does not
// begin with a number reads as 0. The digits are rounded to the nearest
// double: a number beyond the double range reads as infinity (as "inf"
// does), one too small for it as the library gives it (the nearest
// subnormal, or a zero of the number's sign).
double read(const juce::String& text);

// As read(), but nothing when the text does not begin with a number (after
// its leading blanks), where read() gives 0.
std::optional<double> readLeading(const juce::String& text);

// The number a value holds: text as read() reads it, anything else by the
// framework's conversion (a truth value as 0 or 1; void, an object or an
// array as 0).
double numberOf(const juce::var& value);

// True when the framework's text-to-double reading gives for `text` exactly
// what read() gives, so that a conversion of the text anywhere later reads
// the same number. False where it reads otherwise: an exponent of ten or
// more digits (which it overflows), a number beyond the double range that it
// reads as finite or the reverse, digits beyond the eighteenth (which it
// drops) or a number too small for a normal double (which it reads as 0)
// where that changes the value. It runs the framework's reading only on
// texts it reads without overflowing.
bool frameworkReadsAlike(const juce::String& text);

// The shortest text that read() reads back as `value` exactly (finite), in
// scientific notation, such as "2.5e-01".
juce::String shortestText(double value);
} // namespace number_text
