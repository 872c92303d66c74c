/*
 * Gives the plug-in's floating window its size through REAPER functions handed in as a table. The
 * table is a snapshot, so entries bound later are missing from it. resize checks it whole, then
 * goes from scan position to track to window and stops quietly at the first step that yields
 * nothing.
 */
#include "foundation/host/FloatingWindow.h"

#include "foundation/host/ReaperApi.h"
#include "window/TopLevelWindow.h"

namespace floating_window
{
namespace
{
// With three tracks, positions 0 to 2 are the tracks and 3, equal to the count, is the master.
MediaTrack* trackAt(const Functions& functions, int position)
{
    return position == functions.countTracks(nullptr) ? functions.getMasterTrack(nullptr)
                                                      : functions.getTrack(nullptr, position);
}
} // namespace

Functions Functions::fromReaperApi()
{
    return {ReaperApi::CountTracks.get(),       ReaperApi::GetTrack.get(),
            ReaperApi::GetMasterTrack.get(),    ReaperApi::TrackFX_GetCount.get(),
            ReaperApi::TrackFX_GetFXName.get(), ReaperApi::TrackFX_GetFloatingWindow.get()};
}

bool Functions::complete() const
{
    return countTracks != nullptr && getTrack != nullptr && getMasterTrack != nullptr &&
           trackFxGetCount != nullptr && trackFxGetFxName != nullptr &&
           trackFxGetFloatingWindow != nullptr;
}

void resize(const Functions& functions, std::optional<HostFx> hostFx, juce::Point<int> windowSize)
{
    if (!functions.complete() || !hostFx || hostFx->fxIndex < 0)
        return;
    auto* track = trackAt(functions, hostFx->trackPosition);
    if (track == nullptr)
        return;
    const HWND window = functions.trackFxGetFloatingWindow(track, hostFx->fxIndex);
    if (window != nullptr && ferrulo::window::getWindowBounds(window))
        ferrulo::window::setWindowSize(window, windowSize.x, windowSize.y);
}
} // namespace floating_window
