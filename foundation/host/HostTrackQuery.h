#pragma once

// The question an instance asks REAPER to learn the track that hosts it:
// the host interface's parent information, kind 1 (the track).

#include "reaper/ReaperHostApplication.h"
#include "reaper/ReaperTypes.h"

#include <functional>

// Asks `reaper` for the track hosting this instance on each call (an FX can
// move to another track). The query holds its own reference to the
// interface for as long as it exists.
std::function<MediaTrack*()> hostTrackQueryOf(IReaperHostApplication& reaper);
