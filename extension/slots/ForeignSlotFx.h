#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Deletes from each slot's track (found by its "TrackGUID"), walking from the
// last FX down, every FX whose name does not contain the maker's name: slot
// tracks carry the carriers only. The FX whose GUID text is `ownFxGuid` (the
// running instance's, when known) is spared whatever its name. Does nothing
// unless TrackFX_GetCount, TrackFX_GetFXName and TrackFX_Delete are bound.
// `slots` is the "Slots" node.
void removeForeignSlotFx(const juce::ValueTree& slots, const juce::String& ownFxGuid);
