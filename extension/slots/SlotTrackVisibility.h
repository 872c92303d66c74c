#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Shows in REAPER's track control panel and mixer the tracks of the selected
// slot and of slots marked "AlwaysVisible", and hides the other slot tracks.
// Slot tracks are found by their "TrackGUID"; the host track and tracks of no
// slot are left alone. `root` is the state tree's root, `selectedSlotId` the
// selected slot's "id".
void updateSlotTrackVisibility(const juce::ValueTree& root, const juce::String& selectedSlotId);
