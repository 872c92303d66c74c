#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Gives each slot's track (found by its "TrackGUID") its slot's name: the
// "Name" property when present (even when empty), else "Slot " + the slot's
// position counted from 1. A track that already carries that name is not
// written. Slots without a track are skipped. `slots` is the "Slots" node.
void renameSlotTracks(const juce::ValueTree& slots);

// The name a slot's track should carry.
juce::String slotTrackName(const juce::ValueTree& slot, int position);
