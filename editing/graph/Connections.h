#pragma once

// Connecting links to their targets. A link is one entry per target, all
// sharing the link's "control-" id, each typed as its target ("Param3",
// "Macro2", "LFO1") and standing under the link's source, or one
// "UnAssigned" entry while it has no target. Message thread.

#include "editing/graph/GraphEditContext.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

// The LFO or envelope property that a connection onto one of its handles
// drives: "env-delay" to "env-release" give the stage lengths "envDelay" to
// "envRelease", "morph" gives "morphValue" and "input" "freeRate". Any other
// handle, the empty one included, drives no property.
std::optional<juce::Identifier> handleToDestProp(const juce::String& targetHandle);

// Gives the link `controlId` an entry toward the node `knobId` (a knob, or a
// node under "Macros"): a copy of the link's first entry, typed and labelled
// after the target, driving the property of "targetHandle" when the payload
// names a handle that maps to one; an "UnAssigned" first entry gives way to
// it. The target takes the entry's theme. One undo step "Connection Change"
// (none of its own while the Extension suppresses new transactions), then a
// full refresh; the tree listeners stay quiet toward the page meanwhile.
// Nothing at all, not even a refresh, when the target is missing or the
// first entry already points at it with the same driven property (or none);
// only the refresh when the link is missing.
// Payload: {controlId, knobId, targetHandle (optional)}, read as texts.
void updateKnobConnection(GraphEditContext& context, const juce::var& payload);

// Links the source `sourceId` (under "Macros") to the target `targetId` (a
// knob, or a node under "Macros") with a new link: one entry labelled
// "Control" one grid step left of the target (in the target's comment box,
// when it has one), or, for an LFO or envelope target's "input" handle,
// below it driving "freeRate"; other mapped handles make it drive their
// property. When a node is in the way there, the entry goes to the free
// place nearest to it (moveToNearestFreePlace). Entry and target take the source's theme inside the
// step, so undoing the connection gives a knob target its theme back. One unnamed undo step (none
// of its own while the Extension suppresses new transactions), then a full refresh. Nothing, and no
// refresh, when the source or the target is missing. Sets the structural-change guard while it
// works and clears it when done, and holds the batch flag around its theme
// writes. Payload: {sourceId, targetId, targetHandle (optional)}.
void directKnobConnection(GraphEditContext& context, const juce::var& payload);
