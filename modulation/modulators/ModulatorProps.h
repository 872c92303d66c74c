#pragma once

#include "modulation/modulators/CurveAnchor.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

// Where an LFO or envelope keeps its settings in the state tree: the "Props"
// child of the "Macros" child whose "id" is the node's id. Invalid when any
// of the three is missing.
juce::ValueTree findModulatorProps(const juce::ValueTree& root, const juce::String& nodeId);

// A child of Props that holds a curve point: its type begins with "Anchor"
// ("Anchor0", "Anchor1", ...).
bool isCurveAnchor(const juce::ValueTree& child);

// The node's curve points: every curve anchor of Props, in child order, read as "x" (0), "y" (0)
// and "tension" (0.5).
std::vector<CurveAnchor> readAnchorPoints(const juce::ValueTree& props);

// Props' curve becomes `points`: the curve anchors numbered from the
// count of points up go, "Anchor0" .. "Anchor<count - 1>" are updated in
// place or added (before the first curve anchor numbered above them, so
// that they read back in order), each point's "x", "y" and "tension"
// widened from single precision, all through undoManager (null for none).
// A value Props hold that reads back as the point's (a wider one, as a
// state or patch gave it) is kept as it is, and makes no undo action.
void writeAnchorPoints(juce::ValueTree props, const std::vector<CurveAnchor>& points,
                       juce::UndoManager* undoManager);

// The points of one morph snapshot: all of its children, in child order, read
// as "x", "y" and "tension", each 0 when absent.
std::vector<CurveAnchor> readSnapshotPoints(const juce::ValueTree& snapshot);

// An envelope's curve points made to hold the stages its Props hold, where
// the two disagree: the first five points' places and levels follow the
// stages, their tensions and any further points stay. Without undo; false
// (and nothing changed) when they agree, or when Props are no envelope's or
// lack a stage or the points.
bool curveFollowsEnvelopeStages(juce::ValueTree props);
