#pragma once

// Reading JSON text that comes from outside (a page message, a patch or
// theme file, a reply from the network) without letting it exhaust the
// stack: the framework's parser recurses once per level of arrays and
// objects, without limit. Every such text is read here.

#include <juce_core/juce_core.h>

namespace safe_json
{
// Far deeper than anything the page, the files or the service write (a few
// levels), far shallower than what the parser's recursion can take.
constexpr int maxDepth = 128;

// True when no array or object in the text stands deeper than `depth` levels
// (the outermost is level 1). Brackets inside strings do not count. Text the
// parser would refuse anyway may pass.
bool depthIsWithin(const juce::String& text, int depth = maxDepth);

// The text's array or object, read as juce::JSON::parse reads it; void when
// the text nests deeper than maxDepth or is not JSON. A \u escape pair of
// UTF-16 surrogates reads as the one character it encodes, a surrogate
// escape without its partner as U+FFFD. A number the parser would overflow
// adding up (an integer beyond 64 bits, an exponent beyond 32) reads as the
// nearest double (infinity or zero where the exponent leaves its range).
juce::var parse(const juce::String& text);

// The file's text (UTF-8 or with a byte order mark) read by parse(); void
// when the file is not read (see readRegularFile).
juce::var parse(const juce::File& file);

// Any JSON value (as juce::JSON::fromString reads it: also a string, number
// or boolean alone), with the same depth limit, escapes and numbers as
// parse().
juce::var parseValue(const juce::String& text);
} // namespace safe_json
