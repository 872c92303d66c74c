#pragma once

#include "foundation/host/InstanceFxName.h"
#include "reaper/ReaperFunctions.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

// REAPER's floating window of the plug-in: the window of the first FX, in
// project-scan order, whose name contains "Ferrul". The editor gives it the
// stored size when it opens.
namespace floating_window
{
// The REAPER functions the resize calls; it does nothing unless all are set.
struct Functions
{
    reaper::fn::CountTracks countTracks = nullptr;
    reaper::fn::GetTrack getTrack = nullptr;
    reaper::fn::GetMasterTrack getMasterTrack = nullptr;
    reaper::fn::TrackFX_GetCount trackFxGetCount = nullptr;
    reaper::fn::TrackFX_GetFXName trackFxGetFxName = nullptr;
    reaper::fn::TrackFX_GetFloatingWindow trackFxGetFloatingWindow = nullptr;

    // The entries of the process-wide ReaperApi table, as bound so far.
    static Functions fromReaperApi();

    bool complete() const;
};

// Where the plug-in's FX is: the position of its track's record in the scan
// (the record after the last track is the master track) and its FX index.
struct HostFx
{
    int trackPosition = 0;
    int fxIndex = 0;
};

// The first FX whose name contains "Ferrul" (case-sensitive) and is no JSFX
// (isInstanceFxName), walking the scan's records in order and each record's
// track FX in order; take FX are not looked at. `Scan` is a list of records
// with `trackFx`, a list of entries with `name` (juce::String) and `fxIndex`.
template <typename Scan> std::optional<HostFx> findHostFx(const Scan& scan)
{
    int position = 0;
    for (const auto& track : scan)
    {
        for (const auto& fx : track.trackFx)
            if (isInstanceFxName(fx.name))
                return HostFx{position, static_cast<int>(fx.fxIndex)};
        ++position;
    }
    return std::nullopt;
}

// Gives the FX's floating window the outer size `windowSize`, keeping its
// position and stacking order. Nothing happens when a function is missing,
// there is no such FX, its index is negative, its track is gone, or it has
// no open floating window.
void resize(const Functions& functions, std::optional<HostFx> hostFx, juce::Point<int> windowSize);
} // namespace floating_window
