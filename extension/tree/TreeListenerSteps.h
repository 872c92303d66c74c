#pragma once

// What the Extension's tree listeners do for each kind of new node.
// Message thread, inside the change that added the node.

#include <juce_data_structures/juce_data_structures.h>

class Extension;

// A new knob of "Params": a fresh "id", the selected slot and that slot's
// theme (kept as they were when undo or redo brings the knob back), its
// value range, and a place in the next rebuild.
void setUpAddedKnob(Extension& extension, juce::ValueTree knob);

// A new macro, LFO, envelope or link entry directly under "Macros": the
// selected slot, a place in the next rebuild when its slot exists, and a
// notice to the page.
void setUpAddedMacroNode(Extension& extension, juce::ValueTree node);

// A new node one level below a "Macros" child (a link entry, usually): the
// parent's theme and the selected slot; a knob the entry points at that was
// never placed goes beside the entry, and the page hears of the knob.
void setUpAddedNestedNode(Extension& extension, juce::ValueTree node);

// The LFO or envelope `nodeId` takes its Props again (settings, curve, morph
// snapshots) and its carrier the trigger note range stored there, and the
// property links onto it apply their modulation again on the next tick:
// after changes of Props that no edit of the node made (undo, redo, a
// preset). Nothing for an id without a modulator.
void reloadModulatorFromProps(Extension& extension, const juce::String& nodeId);
