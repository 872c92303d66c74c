#pragma once

// Finding the free place nearest to where the user wants a node or a group
// of nodes: pure geometry on canvas rectangles. Any thread.

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

// The offset that moves a group (its members' rectangles, as placed at the
// point the user chose) to the free place nearest to that point: (0, 0)
// when no member overlaps an obstacle there. Offsets are whole grid steps
// in each direction; the nearest is the one with the shortest distance,
// and of equal distances one to the right comes first, then left, then up,
// then down (among several to one side, the one nearer the row of the
// point, above before below). Rectangles that only touch do not overlap.
// Where the place lies on the canvas the user sees plays no part: the page
// moves its view to show it. `step` is the grid step (at least 1).
juce::Point<int> nearestFreeOffset(const std::vector<juce::Rectangle<int>>& members,
                                   const std::vector<juce::Rectangle<int>>& obstacles, int step);
