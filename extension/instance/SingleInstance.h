#pragma once

// One instance of the plug-in per project: after a project change, every FX
// of the plug-in but the first in track order is deleted, and so is every
// other FX on the kept one's track (the host track).

#include "foundation/host/ProjectScan.h"

#include <juce_core/juce_core.h>

#include <set>
#include <vector>

// One of the plug-in's FX, by the GUID texts of its track and of itself.
struct InstanceFx
{
    juce::String trackGuid;
    juce::String fxGuid;
};

// Keeps the first of the plug-in's FX in scan order (records in order, each
// record's track FX in order; findHostTrack) and deletes, walking each
// scanned track's FX from the last index down, every other FX of the
// plug-in, then every FX on the kept one's track that is not of the plug-in.
// An FX in `possiblyOwn` (GUID texts) may be the running instance's own,
// whose deletion would destroy that instance during its tick: such an FX is
// not deleted but returned, for removeInstanceFx once the tick is over.
// Does nothing unless TrackFX_Delete, TrackFX_GetFXName, TrackFX_GetCount
// and CountTracks are bound, or when the scan holds no FX of the plug-in.
std::vector<InstanceFx> keepOneInstance(const ProjectScan& scan,
                                        const std::set<juce::String>& possiblyOwn);

// Deletes each of these FX that is still in the project (found by its
// track's and its own GUID text, the master track included). Deleting an
// instance's FX destroys that instance: never call it during the tick of an
// instance that may be among them.
void removeInstanceFx(const std::vector<InstanceFx>& condemned);
