#pragma once

// Finding a track of REAPER's current project by its GUID text. Slot tracks
// are always found this way, never by their position: a slot without a
// track, or a track the user moved, would otherwise put a slot's name,
// colour or mode on someone else's track.

#include "reaper/ReaperTypes.h"

#include <juce_data_structures/juce_data_structures.h>

// The first project track (the master track is not searched) whose GUID text
// equals `guid` exactly; null for an empty text, when none matches, or when
// GetTrack or CountTracks is not bound.
MediaTrack* findTrackByGuid(const juce::String& guid);

// The track named by a slot node's "TrackGUID", or null.
MediaTrack* findSlotTrack(const juce::ValueTree& slot);

// Position of `track` among the current project's tracks, or -1.
int trackIndexOf(MediaTrack* track);
