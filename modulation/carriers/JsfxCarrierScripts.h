#pragma once

// The text of a carrier script: the small JSFX effect that represents a
// macro, LFO or envelope node on its slot track. Its sliders are the REAPER
// parameters the rest of the system reads and writes (parameter index =
// slider number - 1); its MIDI code fills the "MIDI In" sliders from learned
// controllers and the "Note Gate" from trigger notes.
//
// Slider layouts:
//   macro     1 Value, 2 MIDI CC, 3 MIDI Channel, 4 MIDI Input
//   LFO       1 Free Rate, 2 MIDI CC, 3 MIDI Channel, 4 MIDI Input, 5 Morph CC,
//             6 Morph MIDI In, 7 Morph, 8 Note Low, 9 Note High, 10 Note Gate
//   envelope  1 Free Rate, 2 MIDI CC, 3 MIDI Channel, 4 MIDI Input, 5 Note Low,
//             6 Note High, 7 Note Gate, 8..19 CC and MIDI In per stage
//             (Delay, Attack, Hold, Decay, Sustain, Release),
//             20..25 stage values Delay..Release

#include <juce_data_structures/juce_data_structures.h>

enum class CarrierTemplate
{
    macro,
    lfo,
    envelope
};

// A type beginning with "LFO" is an LFO, or an envelope when its "Props"
// child has "nodeMode" "ENV"; any other node is a macro.
CarrierTemplate chooseCarrierTemplate(const juce::ValueTree& node);

// A slider default as a standard stream writes a float: six significant
// digits, no trailing zeros, exponent form for small values ("0.5", "0",
// "0.123457", "5e-05"). Independent of the process locale.
juce::String formatSliderDefault(float value);

// The node's label as it goes on the description line: control characters
// (line breaks among them) removed, so the label can never start a line of
// its own in the script.
juce::String carrierDescription(const juce::String& text);

// The whole script for the node: UTF-8 text whose every line, the last one
// included, ends with CR LF.
juce::String buildCarrierScript(const juce::ValueTree& node);
