#pragma once

// The settings, morph snapshots and curve points of an LFO or envelope node,
// as its page node carries them.

#include <juce_data_structures/juce_data_structures.h>

// Appends the LFO keys to the node's data, after its common keys; nothing
// unless the id begins with "lfo" (any letter case) and the node has a
// "Props" child.
void appendLfoNodeData(const juce::ValueTree& node, const juce::String& id,
                       juce::DynamicObject& data);

// The curve points among the children of `tree` (types beginning with
// "Anchor"), in child order, as {"x", "y", "tension"} objects; a missing
// value reads as `missingTension` for the tension and 0 otherwise.
juce::Array<juce::var> anchorList(const juce::ValueTree& tree, double missingTension);

// Orders curve points by ascending "x" (0 for an element without one).
// Points with the same x keep no particular order.
void sortAnchorsByX(juce::Array<juce::var>& anchors);
