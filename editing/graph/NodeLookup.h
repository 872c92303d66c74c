#pragma once

// Finding graph nodes by their "id". Ids are compared exactly, as text.
// Message thread.

#include <juce_data_structures/juce_data_structures.h>

// One entry of the link `id`, searched in `tree` (the "Macros" node): first
// its children that are link entries (an id beginning with "control", or the
// type "UnAssigned"), then every grandchild, each in child order. So a free
// entry of the link comes before its entries under a source, and of those
// the one under the earliest source wins. Invalid for an empty id, an id
// that no entry has, or an invalid tree.
juce::ValueTree findControlById(const juce::ValueTree& tree, const juce::String& id);

// Any node the graph's editing names by id: a knob ("knob...") among the
// children of "Params", a link ("control...") through findControlById on
// "Macros", anything else among the children of "Macros". Comments and
// slots are not searched. Invalid when nothing matches.
juce::ValueTree findNodeById(const juce::ValueTree& root, const juce::String& id);
