#pragma once

// New modulation sources: macros, LFOs and envelopes. Each is built whole,
// off the tree, and then appended as the last child of the root's "Macros"
// in one change through the undo manager, so that one undo removes it with
// everything below it. The position is stored as given (callers snap it).
// The node's number is the smallest N from 1 up that no child of "Macros"
// carries as its type ("Macro" + N, or "LFO" + N for LFOs and envelopes
// alike); its theme is the selected slot's. Nothing else in the tree
// changes, and without a "Macros" node nothing does at all. The Extension's
// listeners announce the node to the page and have the graph rebuilt.
// Message thread.

#include <juce_data_structures/juce_data_structures.h>

// "Macro N" at value 0.5. Begins no undo transaction: the append joins the
// one the caller began ("Add Macro", "Add Macro & Connect").
void requestAddMacro(const juce::ValueTree& root, juce::UndoManager& undoManager, int x, int y);

// "LFO N" with its "Props": a free-running, play-triggered curve of five
// points. Begins the transaction "Add LFO" just before the append, also
// inside a caller's compound edit, whose pending name it thus replaces.
void requestAddLfo(const juce::ValueTree& root, juce::UndoManager& undoManager, int x, int y);

// "ENV N", an LFO node whose "Props" say "nodeMode" "ENV", with its six
// stage lengths and the five points they make. Begins the transaction
// "Add ENV" just before the append.
void requestAddEnv(const juce::ValueTree& root, juce::UndoManager& undoManager, int x, int y);
