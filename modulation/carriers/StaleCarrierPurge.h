#pragma once

// Dropping the carriers whose track or effect has gone. The timer tick does
// it before its other work and the link manager's update again before it
// touches the graph; the state reload does it quietly. Message thread.

#include "modulation/carriers/ParamLinkJSFX.h"

class ParamLinkManager;

enum class StalePurgeNotice
{
    console, // one console line per dropped carrier
    quiet
};

// Walks `carriers` from the last to the first; each one that no longer finds
// its track or effect is marked stale (so its effect is left alone), dropped
// from the bindings of `manager` and deleted.
void purgeStaleCarriers(ParamLinkManager& manager, CarrierList& carriers,
                        StalePurgeNotice notice = StalePurgeNotice::console);
