#pragma once

// One instance of the plug-in per project: after a project change, every FX
// of the plug-in but the kept one is deleted, and so is every other FX on
// the kept one's track (the host track).

#include "plugin/host/ProjectScan.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <set>

// Where the kept FX is: its scan record (track position, the last being the
// master track) and its FX index.
struct KeptInstance
{
    int record = -1;
    int fxIndex = -1;
};

// The FX to keep: the first of the plug-in's FX in scan order (records in
// order, each record's track FX in order) that may be the running instance's
// own (`possiblyOwn`, GUID texts), else the first of the plug-in's FX at all.
// Null when the scan holds none.
std::optional<KeptInstance> findKeptInstance(const ProjectScan& scan,
                                             const std::set<juce::String>& possiblyOwn);

// Deletes, walking each scanned track's FX from the last index down, every
// FX of the plug-in but the kept one, then every FX on the kept one's track
// that is not of the plug-in. An FX in `possiblyOwn` is never deleted: the
// running instance must not delete itself. Does nothing unless
// TrackFX_Delete, TrackFX_GetFXName, TrackFX_GetCount and CountTracks are
// bound, or when the scan holds no FX of the plug-in.
void keepOneInstance(const ProjectScan& scan, const std::set<juce::String>& possiblyOwn);
