#pragma once

#include "platform/reaper/State.h"

namespace simreaper
{
// Inserts a new track at the index (clamped to 0..count); later tracks move
// down.
Track* insertTrack(State& state, Project* project, int index);

// Deletes a track with its FX, items, envelopes, its sends and the sends
// other tracks had to it.
void removeTrack(State& state, Track* track);

bool isSelected(const Track* track);
} // namespace simreaper
