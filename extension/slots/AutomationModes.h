#pragma once

// The automation mode of each slot's track, stored per slot in the state
// tree (the slot's "Automation" text) and applied to REAPER.

#include <juce_core/juce_core.h>

class Extension;

// REAPER's track automation mode for a slot's "Automation" text: "none" -1,
// "trim_read" 0, "read" 1, "touch" 2, "write" 3, "latch" 4, "latch_preview"
// 5; any other text, the empty one included, 0.
int reaperAutomationMode(const juce::String& modeText);

// Sets every slot's mode on its track. The tracks are found by position, as
// the slot tracks stand: slot j (child order of "Slots") on the track j + 1
// below the host track, the track of the first FX of the instance's project
// scan that is this plug-in. Without such a track nothing is set; a slot
// whose track index is past the project's tracks is skipped.
//
// Called by "MACRO_AUTOMATION_CHANGED" and again after the page's undo or
// redo of its step "Automation Mode Change". Message thread.
void applyAutomationModes(Extension& extension);
