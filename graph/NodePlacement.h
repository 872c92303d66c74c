#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Node positions on the canvas grid. Message thread.

// The room a node takes on the canvas when it is placed or moved by the
// system: a square of nodeFootprintSize for a knob or control node, and
// modulatorNodeWidth by nodeFootprintSize for a modulator (LFO, envelope).
constexpr int nodeFootprintSize = 200;
constexpr int modulatorNodeWidth = 600;

// The grid step: 10 while the user setting "global.smallGrid" is on, 200
// otherwise (also when the settings file is not open). Read at every call.
int gridStep();

// `value` rounded down to a multiple of the grid step.
int snapToGrid(int value);

// Stores the node's "X" and then its "Y", each rounded down to a multiple of
// the grid step, through undoManager (null: without undo). An invalid node
// is left alone.
void setNodePositionSnapped(juce::ValueTree node, int x, int y, juce::UndoManager* undoManager);
