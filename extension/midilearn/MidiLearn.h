#pragma once

// MIDI learn: the timer tick completes what the page armed, from REAPER's
// recent MIDI input. Each armed learn polls on its own, in this order, and
// an event taken by one poll is not seen by a later one:
// - a macro learns a controller or pitch bend (controller 128) and its
//   channel: "MidiCC" and "MidiChannel" on the node in one undo step
//   "MIDI Learn", the carrier's "MIDI CC" and "MIDI Channel" sliders, and two
//   page refreshes "midiLearnUpdate" around the write. A macro that is gone
//   keeps the learn armed;
// - an LFO or envelope learns one end of its trigger range from a note-on
//   ("midiNoteDetected");
// - an envelope stage learns a controller ("envCCLearnResult");
// - an LFO learns its morph controller ("morphCCLearnResult").
// Carrier sliders are written inside the automation-mode bracket. The page
// hears of every completed learn even when no carrier was found.

#include "extension/midilearn/MidiLearnPoll.h"

class Extension;

void runMidiLearn(Extension& extension);

// The instance's next learn event from REAPER's recent MIDI input; every
// learn takes its event here, so that none sees an event taken before.
std::optional<LearnMidiEvent> takeLearnEvent(Extension& extension);

void learnMacroController(Extension& extension);
void learnTriggerNote(Extension& extension);
void learnEnvelopeController(Extension& extension);
void learnMorphController(Extension& extension);
