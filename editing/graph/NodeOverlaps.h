#pragma once

// Keeping placed nodes clear of the nodes around them: a group pushed down
// after a move, and a node or group the product places put at the free
// place nearest to where the user wanted it. Message thread.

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

// Moves the group as one, keeping its layout, from where it was placed to
// the free place nearest to there (nearestFreeOffset, on the current grid;
// (x, y) kept when nothing is in the way): no member then overlaps a node
// of the slot `slotId` other than the members and the nodes of `leftOut`.
// Nodes inside comment boxes count at their place on the canvas (the box's
// position plus their own), those of collapsed boxes too, as expanding the
// box shows them there again; the boxes themselves never count. A member
// inside a box is measured at its place on the canvas and keeps its box. A
// comment box in the group takes its whole box and carries its members
// along. Writes go through `undoManager` (null: without undo).
void moveToNearestFreePlace(const juce::ValueTree& root, const juce::Array<juce::ValueTree>& group,
                            const juce::Array<juce::ValueTree>& leftOut, const juce::String& slotId,
                            juce::UndoManager* undoManager);

// Where a new node with this "id", placed at (x, y) on the grid outside
// comment boxes, lands: the place moveToNearestFreePlace finds for it.
juce::Point<int> nearestFreePlaceFor(const juce::ValueTree& root, const juce::String& id, int x,
                                     int y, const juce::String& slotId);
