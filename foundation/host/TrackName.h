#pragma once

// Track names as the slot tracks get them: "P_NAME" through
// GetSetMediaTrackInfo_String with a 256-byte buffer, so at most 255 bytes of
// UTF-8.

#include "reaper/ReaperTypes.h"

#include <juce_core/juce_core.h>

// The longest start of `text` whose UTF-8 form fits in `maxBytes` bytes
// without splitting a character.
juce::String utf8Prefix(const juce::String& text, int maxBytes);

// The name a track would carry after setTrackName(track, name).
juce::String storedTrackName(const juce::String& name);

// The track's "P_NAME"; empty when GetSetMediaTrackInfo_String is not bound.
juce::String readTrackName(MediaTrack* track);

// Sets "P_NAME" to storedTrackName(name), when GetSetMediaTrackInfo_String is
// bound.
void setTrackName(MediaTrack* track, const juce::String& name);
