#pragma once

// Finding the REAPER objects behind a destination in the current
// project. Every lookup answers "none" when a REAPER function it needs is
// not bound.

#include "reaper/ReaperTypes.h"

// The track behind a destination's track index: -1, or an index equal to
// the project's track count, is the master track; other negative indices
// and indices past the end give null. Any thread; no allocation.
MediaTrack* destinationTrack(int trackIndex) noexcept;

// Take `takeIndex` of media item `itemIndex` on the track, or null. Any
// thread; no allocation.
MediaItem_Take* destinationTake(MediaTrack* track, int itemIndex, int takeIndex) noexcept;

// REAPER's GUID records, or null when the object, the function or the GUID
// is missing. Any thread; no allocation.
const GUID* trackGuidOf(MediaTrack* track) noexcept;
const GUID* trackFxGuidOf(MediaTrack* track, int fx) noexcept;
const GUID* takeFxGuidOf(MediaItem_Take* take, int fx) noexcept;
