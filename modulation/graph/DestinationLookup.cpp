/*
 * Turns stored indices into tracks and takes, and those into GUID records, checking function
 * pointers and objects before they are used. Since a null object gives a null result, lookups can
 * be chained without tests in between, such as a track lookup passed straight to a take lookup.
 */
#include "modulation/graph/DestinationLookup.h"

#include "foundation/host/ReaperApi.h"

MediaTrack* destinationTrack(int trackIndex) noexcept
{
    // With 5 tracks, -1 and 5 are the master track, 0 to 4 are project tracks and -2 is none.
    // Without CountTracks only -1 is recognised as the master.
    const bool master = trackIndex == -1 ||
                        (ReaperApi::CountTracks && trackIndex == ReaperApi::CountTracks(nullptr));
    if (master)
        return ReaperApi::GetMasterTrack ? ReaperApi::GetMasterTrack(nullptr) : nullptr;
    if (trackIndex < 0 || !ReaperApi::GetTrack)
        return nullptr;
    return ReaperApi::GetTrack(nullptr, trackIndex);
}

MediaItem_Take* destinationTake(MediaTrack* track, int itemIndex, int takeIndex) noexcept
{
    if (track == nullptr || !ReaperApi::bound(ReaperApi::GetTrackMediaItem, ReaperApi::GetTake))
        return nullptr;
    // The item index is not checked here; a null item ends the lookup before GetTake is reached.
    MediaItem* item = ReaperApi::GetTrackMediaItem(track, itemIndex);
    return item == nullptr ? nullptr : ReaperApi::GetTake(item, takeIndex);
}

const GUID* trackGuidOf(MediaTrack* track) noexcept
{
    return track != nullptr && ReaperApi::GetTrackGUID ? ReaperApi::GetTrackGUID(track) : nullptr;
}

const GUID* trackFxGuidOf(MediaTrack* track, int fx) noexcept
{
    return track != nullptr && ReaperApi::TrackFX_GetFXGUID
               ? ReaperApi::TrackFX_GetFXGUID(track, fx)
               : nullptr;
}

const GUID* takeFxGuidOf(MediaItem_Take* take, int fx) noexcept
{
    return take != nullptr && ReaperApi::TakeFX_GetFXGUID ? ReaperApi::TakeFX_GetFXGUID(take, fx)
                                                          : nullptr;
}
