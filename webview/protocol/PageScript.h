#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

// Every piece of text or JSON that the native side places inside a script for
// the page goes through this one helper, so that the page receives exactly
// the text that was sent, whatever it holds.
//
// Returns the text as a complete JavaScript string literal, single quotes
// included: backslashes, both quote marks, control characters, the line and
// paragraph separators U+2028 and U+2029, and "</" are escaped; every other
// character is kept as it is.
//
//     "window.f && window.f(" + scriptStringLiteral(json) + ")"
juce::String scriptStringLiteral(const juce::String& text);

// The same literal for UTF-8 text, appended to `out`: for senders that build
// a long script in one buffer.
void appendScriptStringLiteral(std::string& out, std::string_view utf8Text);
