#pragma once

// Knob nodes: one per child of "Params" of the selected slot (or of none),
// with REAPER's display text of the parameter's current value.

#include "handlers/export/ExportContext.h"

void exportKnobNodes(ExportContext& context);

// REAPER's display text of the value of the effect parameter a knob aims at
// (a track effect's, or a take effect's when the knob has an "Item"); empty
// for volume and pan knobs, for a target that is gone and while REAPER
// cannot be asked. One formatting call at most.
juce::String knobDisplayText(ExportContext& context, const juce::ValueTree& knob);
