#pragma once

#include "handlers/events/EventFrame.h"

// One setting of an LFO or envelope node changed in the editor:
// {nodeId, prop, val}. Writes it into the node's Props through the undo
// manager (the first change of a gesture opens "Lfo Change"; a switch, a
// choice, a grid size, a trigger note or the label is a step "Lfo Change" of
// its own, and the value edit after it opens a new step), applies it to the
// node's live ModulatorNode when there is one, so the next audio block runs with it,
// and answers the page: the rebuilt points for an envelope stage, the range
// for a trigger note, the edit itself for the other known settings.
//
// A node whose modulator is not made yet (added since the last timer tick)
// still gets its Props written; the modulator takes them when it is made.
void lfoPropChanged(EventContext& context, const juce::var& payload);
