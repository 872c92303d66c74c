#pragma once

// Writing macros' learned MIDI controllers into their carriers: again after
// the page's undo or redo, and "none" when a macro's controller is cleared.

#include "modulation/carriers/ParamLinkJSFX.h"

#include <juce_data_structures/juce_data_structures.h>

// For each carrier, in list order, whose node is a child of `macros` and
// whose effect is found: writes the node's "MidiCC" and "MidiChannel" to the
// "MIDI CC" and "MIDI Channel" sliders, or -1 and 0 (and forgets the last
// "MIDI Input" reading) when the node has no learned controller; the
// channel then stays on an LFO's or envelope's carrier that holds a
// controller learned onto its morph or a stage, which reads it too. The writes
// are bracketed by the track's automation mode set to 0 and restored.
void pushMidiLearnToCarriers(const juce::ValueTree& macros, const CarrierList& carriers);

// Forgets the carrier's learned controller: when its effect is found, "MIDI
// CC" -1 and "MIDI Channel" 0 (the channel kept as above), bracketed by the track's automation mode
// set to 0 and restored; in any case the last "MIDI Input" reading is forgotten.
void clearCarrierMidiLearn(ParamLinkJSFX& carrier);
