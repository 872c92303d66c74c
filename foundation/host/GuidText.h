#pragma once

// The text by which tracks and FX are recognised across the system: the 16
// bytes of REAPER's GUID in memory order, each as two upper-case hexadecimal
// digits (32 characters, no braces or dashes). The first three fields thus
// read byte-reversed against the usual braced notation:
// {01234567-89AB-CDEF-0123-456789ABCDEF} is 67452301AB89EFCD0123456789ABCDEF.
//
// The text is empty when there is no object, when the REAPER function that
// yields the GUID is not bound, or when REAPER returns no GUID.

#include "reaper/ReaperTypes.h"

#include <juce_core/juce_core.h>

// The length of a GUID's text: two digits for each of its 16 bytes.
constexpr int guidTextLength = 32;

// The text of a GUID record; empty for null.
juce::String guidHex(const GUID* guid);

juce::String trackGuidHex(MediaTrack* track);
juce::String trackFxGuidHex(MediaTrack* track, int fx);
juce::String takeFxGuidHex(MediaItem_Take* take, int fx);

// The same comparisons without building a string, for callers that must not
// allocate (the audio thread): true when the object's GUID text, as the
// functions above would give it, equals `text`. An object without a GUID
// matches only the empty text.
bool trackGuidMatches(MediaTrack* track, const juce::String& text);
bool trackFxGuidMatches(MediaTrack* track, int fx, const juce::String& text);
bool takeFxGuidMatches(MediaItem_Take* take, int fx, const juce::String& text);
