#pragma once

#include <juce_core/juce_core.h>

#include <string>

// Our JSON text writer: every JSON text that a page message carries is
// written here. It appends to a UTF-8 buffer without building juce::var
// trees or interning keys (the per-tick page batch sends every knob on every
// tick). The output is standard JSON that the page's JSON.parse and
// juce::JSON::parse read back as the values written; unlike juce::JSON's
// writer, which writes U+0007 as a backslash and "a", every control
// character becomes a standard JSON escape that JSON.parse accepts.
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

// The JSON text of a var on one line, as appendVar writes it: for page
// messages built as var objects.
juce::String toString(const juce::var& value);

// The same JSON in the framework's multi-line layout (files and replies that
// are meant to be read): one element or member a line, two spaces of indent
// a level, CRLF line ends, ": " after each key, "[]" for an empty array and
// "{" CRLF "}" for an empty object. Strings and numbers as appendVar writes
// them, so every control character gets a standard escape.
void appendVarMultiLine(std::string& out, const juce::var& value);

// The multi-line JSON text of a var, as appendVarMultiLine writes it.
juce::String toMultiLineString(const juce::var& value);

// How arrays and objects are laid out: `compact` with nothing between the
// items, `spaced` on one line with one blank after each colon and after each
// comma (the form the page's editor state and its edges are sent in).
enum class Layout
{
    compact,
    spaced
};

void appendVar(std::string& out, const juce::var& value, Layout layout);
} // namespace json_text
