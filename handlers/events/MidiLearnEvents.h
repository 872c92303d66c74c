#pragma once

#include "handlers/events/EventFrame.h"

// MIDI learn and clear of macros, parameter mapping mode and the flip of a
// macro's link directions. The payload's "macroId" names a macro, an LFO or
// an envelope node. Every handler ends with a full refresh of the page,
// except a flip for an id that names no node.
namespace page_events
{
// "MACRO_MIDI_LEARN": arms MIDI learn for the node, or disarms it when it is
// the node already learning; the Extension's learn id and the root's
// "MidiLearnMacro" (written without undo) follow. The timer completes the
// learn from the next controller REAPER receives. No undo step.
void onMacroMidiLearn(EventContext& context, const juce::var& payload);

// "MACRO_MIDI_CLEAR": for a node of "Macros", removes "MidiCC" and
// "MidiChannel" in one step "MIDI Clear" and forgets the controller on its
// carrier (clearCarrierMidiLearn). Undo and redo of the step write the
// tree's controllers to the carriers again (Extension::pushMidiLearnToJsfx).
void onMacroMidiClear(EventContext& context, const juce::var& payload);

// "MACRO_MAP_CHANGED": handleMacroMapChanged.
void onMacroMapChanged(EventContext& context, const juce::var& payload);

// Parameter mapping mode: resets the capture's mapping state, then, unless
// the same node was mapping (which switches the mode off), switches the mode
// on for the node with a fresh snapshot of what REAPER reports as touched.
// Writes nothing to the tree and does not look the node up.
void handleMacroMapChanged(EventContext& context, const juce::var& payload);

// "MACRO_FLIP_CHILDREN": for a node of "Macros", inverts "Direction" (absent
// reads as false) of every child but its "Props", in one step "Flip Children
// Direction". Nothing at all when there is no such node.
void onMacroFlipChildren(EventContext& context, const juce::var& payload);
} // namespace page_events
