#pragma once

// What MIDI learn tells the page. Ids and field names came from the page and
// go back into the scripts as string literals.

#include <juce_core/juce_core.h>

// "midiNoteDetected": the note an LFO or envelope learned for one end of its
// trigger range, and the range it has now.
juce::String midiNoteDetectedScript(const juce::String& nodeId, const juce::String& field, int note,
                                    int low, int high);

// "envCCLearnResult": the controller one stage of an envelope learned.
juce::String envCcLearnResultScript(const juce::String& nodeId, int stage, int controller);

// "morphCCLearnResult": the controller an LFO learned for its morph position.
juce::String morphCcLearnResultScript(const juce::String& nodeId, int controller);
