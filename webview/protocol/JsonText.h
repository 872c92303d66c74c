#pragma once

#include <juce_core/juce_core.h>

#include <string>

// Appends JSON text to a UTF-8 buffer without building juce::var trees or
// interning keys: for the per-tick page batch, where every knob is sent on
// every tick. The output is standard JSON that JSON.parse and
// juce::JSON::parse read back as the values written.
namespace json_text
{
// A quoted JSON string: quote, backslash and control characters escaped,
// everything else kept as UTF-8.
void appendString(std::string& out, const juce::String& text);

// The shortest decimal form that parses back to the same double; null for a
// value that is not finite (JSON has no NaN or infinity).
void appendNumber(std::string& out, double value);

// Any var that JSON can hold; arrays and objects keep their order. Methods,
// binary data and undefined become null.
void appendVar(std::string& out, const juce::var& value);
} // namespace json_text
