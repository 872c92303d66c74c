#pragma once

// Mapping mode's share of the timer tick: the first newly touched target (an
// FX parameter outside the host and slot tracks, else the last touched
// track's volume or pan, else a send) becomes a knob linked to the mapping
// macro; the capture then takes a new snapshot, so one movement makes one
// knob. While the mode lasts, each link entry made this way widens its
// "Min" and "Max" to the values its knob's target takes.

#include <functional>

class Extension;

// `refreshPage` is called after a knob was added, only while the page is open.
void captureForMapping(Extension& extension, const std::function<void()>& refreshPage);

// Widens the ranges of the capture's link entries to their targets' values.
void widenMappedRanges(Extension& extension);
