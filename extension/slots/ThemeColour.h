#pragma once

// A slot track's colour: its slot theme's "color" text as REAPER's custom
// track colour.

#include "reaper/ReaperTypes.h"

#include <juce_core/juce_core.h>

#include <map>

// The "color" text of the theme `themeId` in `themes` (ThemeEditor::themes);
// empty when the record has none, "#888888" when the map lacks the theme.
juce::String getThemeColour(const std::map<juce::String, juce::var>& themes,
                            const juce::String& themeId);

// REAPER's "I_CUSTOMCOLOR" value of a colour text "#RRGGBB": R + G*256 +
// B*65536 + 0x1000000 (the custom-colour flag). The "#" is optional; each
// pair is read as hexadecimal skipping other characters, and a missing pair
// reads 0.
int trackColourValue(const juce::String& colour);

// Writes that value on the track when SetMediaTrackInfo_Value is bound.
void setTrackColour(MediaTrack* track, const juce::String& colour);
