#pragma once

// The value range a new knob shows: "UserMin" and "UserMax", written without
// undo as numbers. Message thread.

#include <juce_data_structures/juce_data_structures.h>

// The decimal number at the start of a formatted value, after leading
// blanks ("-60.0 dB" gives -60); 0 when the text does not start with one or
// the number is not finite.
double leadingNumber(const juce::String& text);

// For a knob with an "FX" property: a track volume or send volume gets the
// ends of volumeRange, a pan or send pan -1 and 1; an FX parameter is probed
// by formatting it at 0 and at 1 (then it is set back to the knob's
// "BaseValue") and gets the two numbers when the first is the smaller. The
// FX is a take FX when the knob has "Item", else a track FX. Nothing is
// written when the track, item, take or a REAPER function is missing.
void writeKnobValueRange(juce::ValueTree knob);
