#pragma once

// Placing a node's carrier on its slot track: the script file is written
// when missing, the effect added to the slot track (or found there, when an
// effect of that name is already on it), its first sliders set from the
// node, and a record kept in the carrier list.

#include "foundation/host/ProjectScan.h"
#include "modulation/carriers/ParamLinkJSFX.h"

struct CarrierAttachResult
{
    ParamLinkJSFX* carrier = nullptr;
    // No carrier because the slot track is not in the project scan (yet):
    // worth trying again after the next scan. Other failures are not.
    bool slotTrackMissing = false;
};

// The carrier of a macro, LFO or envelope node (a child of "Macros"):
// - the node's record when `carriers` already holds one (nothing else
//   happens);
// - otherwise a new record, appended to `carriers`, for the effect added to
//   the track of the node's slot (the slot named by its "selected_slot"
//   under root's "Slots", whose "TrackGUID" is looked up in projectScan).
//   When the new effect cannot be found again by its GUIDs, the record is
//   still added, without node, props and slider values, for the next purge;
// - no carrier when the slot track is not found, or REAPER could not add
//   the effect (also for an id that cannot name a carrier file).
// Failures are reported on REAPER's console. Message thread.
CarrierAttachResult attachCarrier(const juce::ValueTree& node, const juce::ValueTree& root,
                                  CarrierList& carriers, const ProjectScan& projectScan);
