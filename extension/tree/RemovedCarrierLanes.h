#pragma once

// The automation lane of a macro's, LFO's or envelope's carrier (its value
// slider's envelope) outlives the carrier: a node taken out of the tree
// leaves its lane here, and when undo or redo brings the node back, its new
// carrier gets the lane again. Message thread.

#include <juce_data_structures/juce_data_structures.h>

class Extension;

// Keeps the lane of the carrier of `node` (a child of "Macros" just removed)
// while the carrier is still there; nothing when it has no lane.
void keepCarrierLane(Extension& extension, const juce::ValueTree& node);

// Each kept lane whose node is back in the tree and has its carrier again
// goes onto that carrier's value slider, and is then forgotten.
void restoreCarrierLanes(Extension& extension);
