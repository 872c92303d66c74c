#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Node positions on the canvas grid. Message thread.

// The room a node takes on the canvas when it is placed or moved by the
// system: a square of nodeFootprintSize for a knob or control node, and
// modulatorNodeWidth by nodeFootprintSize for a modulator (LFO, envelope).
constexpr int nodeFootprintSize = 200;
constexpr int modulatorNodeWidth = 600;

// Positions and sizes on the canvas are kept within ±canvasLimit: far
// beyond any canvas the page shows, and small enough that the few sums and
// products of them that placement forms (a position plus sizes and margins,
// grid cells times the step) stay well within int. Every position and size
// the page sends is clamped to it, and so is every position stored here.
constexpr int canvasLimit = 1 << 24;

// `value` clamped to ±canvasLimit.
int clampToCanvas(int value);

// The node's property as a canvas position or size: a number cut to a whole
// one and clamped to ±canvasLimit (0 for what is not a number), or
// `whenAbsent` when the node lacks it.
int canvasProperty(const juce::ValueTree& node, const juce::Identifier& property,
                   int whenAbsent = 0);

// The grid step: 10 while the user setting "global.smallGrid" is on, 200
// otherwise (also when the settings file is not open). Read at every call.
int gridStep();

// `value`, clamped to the canvas, rounded down to a multiple of the grid
// step.
int snapToGrid(int value);

// Stores the node's "X" and then its "Y", each clamped to the canvas and
// rounded down to a multiple of the grid step, through undoManager (null: without undo). An invalid
// node is left alone.
void setNodePositionSnapped(juce::ValueTree node, int x, int y, juce::UndoManager* undoManager);
