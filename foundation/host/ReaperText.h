#pragma once

// Texts REAPER hands over in UTF-8: names and formatted values it writes
// into a buffer of ours, paths it returns.
//
// JUCE's String::fromUTF8 on a zero-terminated text copies it byte for byte
// into room for the characters it decodes, which is too little for some
// malformed texts (a stray continuation byte, an overlong form, a 4-byte
// character cut short) and then writes past the end of its own buffer.
// These read such a text character by character instead; valid UTF-8 comes
// back byte for byte.

#include <juce_core/juce_core.h>

#include <cstddef>

// The text REAPER wrote into `buffer` of `size` bytes: up to the first zero
// byte, and never more than size - 1 bytes (REAPER keeps the last for the
// zero; a buffer without one is read as if it ended there). Empty for a
// null buffer or a size of 0.
juce::String textFromReaperBuffer(const char* buffer, std::size_t size);

// A zero-terminated text REAPER returned; empty for null.
juce::String textFromReaper(const char* text);
