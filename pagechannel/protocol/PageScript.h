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

// The message forms that carry a JSON text (written by json_text) to the page:
//
// A call of a window function with the JSON text as its one argument, run
// only when the page has installed the function:
//     window.f && window.f('<json>')
juce::String guardedWindowCall(const juce::String& function, const juce::String& jsonText);

// The same call without the test, for functions the page always has:
//     window.f('<json>')
juce::String windowCall(const juce::String& function, const juce::String& jsonText);

// A window event whose detail is the Base64 text of the JSON text's UTF-8
// bytes, for replies that carry files, settings or lists:
//     window.dispatchEvent(new CustomEvent('<event>', { detail: '<base64>' }));
juce::String base64EventScript(const juce::String& eventName, const juce::String& jsonText);

// The largest Base64 detail of such a reply that the page is sent: 128 MB,
// so a JSON text of at most 96 MB (the page's script engine holds a text of
// a few hundred million characters at most, and takes the script, its
// detail and the decoded text at once). A change that would make the
// settings or a library's reply larger is refused where it is asked for.
constexpr std::size_t largestPageReplyBytes = std::size_t{128} << 20;

// Whether the reply carrying this JSON text stays within
// largestPageReplyBytes.
bool fitsOnePageReply(const juce::String& jsonText);
