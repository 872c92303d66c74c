#pragma once

#include "modulation/graph/PropertyLink.h"

class ParamLinkManager;

// Takes a property link's modulation out of its property, when a link is
// bypassed or a rebuild drops it; nothing when its applied offset is 0.0001
// or less, unless the link went and no other link drives the property.
// - "freeRate": the rate comes back from the tree, the free rate (15 v^4 Hz)
//   and the sync division of "rate" ("Bar" when absent) alike, into `state`
//   when there is one; the page gets "freeRate", and a synced LFO's editor
//   also its division back.
// - "morphValue": the page gets the tree's value back.
// - any other property (the envelope stages, which hold the modulated value):
//   the offset is taken out of the tree, clamped to 0..1, without undo, and
//   an envelope stage's value is queued for the running envelope too, which
//   would otherwise keep the modulated stage and write it back into the tree
//   with its other stages. What the clamp keeps of the offset belongs to the
//   other links onto the stage (their sum was cut short) and goes to one of
//   them, so that the stage less their offsets stays the user's value.
void releasePropertyModulation(ParamLinkManager& graph, const PropertyLink& link,
                               ModulatorState* state);

// The envelope's curve (its anchors in Props) takes the stage its Props
// hold, as the running envelope's curve does: for an envelope with no
// running envelope to take it and send its points back (one no longer in
// the tree, or one an undo brought back before the graph was built anew).
void writeStageIntoCurve(juce::ValueTree props, int stage, const juce::Identifier& prop);

// The LFO's sync division as the tree holds it: "rate", or "Bar".
juce::String baseDivisionOf(const juce::ValueTree& props);

// The free rate as the tree holds it: "freeRate", or 0.5 as a modulator
// reads it when absent (an envelope is made without one).
double baseFreeRateOf(const juce::ValueTree& props);

// 0 delay, 1 attack, 2 hold, 3 decay, 4 sustain, 5 release for the envelope
// stage properties; -1 for any other property.
int envelopeStageOf(const juce::Identifier& prop);

// The value as the property will hold it: an envelope stage in the form the
// running envelope keeps it in (limitStageValue), which it writes back into
// the tree; any other property as it is.
double heldAs(const juce::Identifier& prop, double value);

// Two links onto one property of one LFO or envelope.
bool onSameProperty(const PropertyLink& a, const PropertyLink& b);

// A link onto an envelope stage of a node that is no envelope (a preset load
// made it an LFO, the link staying): the stage is nothing the node runs, and
// writing it would replace the LFO's curve with an envelope's.
bool ontoStageOfNoEnvelope(const PropertyLink& link);
