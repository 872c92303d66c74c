#pragma once

#include <juce_data_structures/juce_data_structures.h>

class Extension;

// A new, unattached link entry toward a target of tree type `type` (or
// "UnAssigned"): "Text", depth and skew 0.5, direction, bypass and bipolar
// 0, the position snapped to the grid, a fresh "control-" id and the
// selected slot's theme, all written without undo. Unless the extension
// suppresses new transactions, an undo transaction begins, so that the
// caller's attachment of the entry starts a new undo step.
juce::ValueTree createControlNode(Extension& extension, const juce::Identifier& type,
                                  const juce::String& text, int x, int y);
