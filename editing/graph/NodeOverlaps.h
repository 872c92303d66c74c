#pragma once

// Keeping freshly placed nodes clear of the nodes around them. Message
// thread.

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

// The canvas area a node occupies: ("X", "Y") and 200 by 200, or 600 by 200
// for an LFO or envelope node (its "id" begins with "lfo").
juce::Rectangle<int> getNodeFootprint(const juce::ValueTree& node);

// Moves the group (its members keep their layout) down one 200 step at a
// time, snapped to the grid, until no member overlaps a node of the slot
// `slotId`, at most 50 times. Members never block each other, nor do nodes
// inside comment boxes or the boxes themselves. A comment box in the group
// (its "id" begins with "comment") takes its whole box, and carries its
// members along. Writes go through `undoManager` (null: without undo).
void resolveNodeOverlaps(const juce::ValueTree& root, const juce::Array<juce::ValueTree>& group,
                         const juce::String& slotId, juce::UndoManager* undoManager);

// Where a new node with this "id" placed at (x, y) settles: moved clear of
// the slot's nodes as resolveNodeOverlaps moves a group of it alone; (x, y)
// when nothing is in the way.
juce::Point<int> clearPlaceFor(const juce::ValueTree& root, const juce::String& id, int x, int y,
                               const juce::String& slotId);
