#pragma once

// After the page's undo or redo, every macro's learned MIDI controller is
// written into its carrier again.

#include "modulation/carriers/ParamLinkJSFX.h"

#include <juce_data_structures/juce_data_structures.h>

// For each carrier, in list order, whose node is a child of `macros` and
// whose effect is found: writes the node's "MidiCC" and "MidiChannel" to the
// "MIDI CC" and "MIDI Channel" sliders, or -1 and 0 (and forgets the last
// "MIDI Input" reading) when the node has no learned controller. The writes
// are bracketed by the track's automation mode set to 0 and restored.
void pushMidiLearnToCarriers(const juce::ValueTree& macros, const CarrierList& carriers);
