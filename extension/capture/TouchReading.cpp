#include "extension/capture/TouchReading.h"

#include "modulation/graph/DestinationLookup.h"
#include "foundation/host/GuidText.h"
#include "foundation/host/ReaperApi.h"

#include <algorithm>

TouchedFx readTouchedFx()
{
    TouchedFx touched;
    if (ReaperApi::GetTouchedOrFocusedFX)
        touched.reported = ReaperApi::GetTouchedOrFocusedFX(
            0, &touched.track, &touched.item, &touched.take, &touched.fx, &touched.param);
    return touched;
}

namespace
{
MediaItem_Take* takeOf(MediaTrack* track, int item, int take)
{
    if (track == nullptr ||
        !ReaperApi::bound(ReaperApi::GetTrackMediaItem, ReaperApi::GetMediaItemTake))
        return nullptr;
    MediaItem* mediaItem = ReaperApi::GetTrackMediaItem(track, item);
    return mediaItem == nullptr ? nullptr : ReaperApi::GetMediaItemTake(mediaItem, take);
}
} // namespace

double readFxParameter(std::int32_t track, std::int32_t fx, std::int32_t param, std::int32_t item,
                       std::int32_t take)
{
    MediaTrack* const mediaTrack = destinationTrack(track);
    if (mediaTrack == nullptr)
        return 0.0;
    if (item >= 0)
    {
        MediaItem_Take* const mediaTake = takeOf(mediaTrack, item, take);
        return mediaTake != nullptr && ReaperApi::TakeFX_GetParamNormalized
                   ? ReaperApi::TakeFX_GetParamNormalized(mediaTake, fx, param)
                   : 0.0;
    }
    return ReaperApi::TrackFX_GetParamNormalized
               ? ReaperApi::TrackFX_GetParamNormalized(mediaTrack, fx, param)
               : 0.0;
}

juce::String guidOfTouchedFx(const TouchedFx& touched)
{
    MediaTrack* const mediaTrack = destinationTrack(touched.track);
    if (mediaTrack == nullptr)
        return {};
    if (touched.item >= 0)
        return takeFxGuidHex(takeOf(mediaTrack, touched.item, touched.take), touched.fx);
    return trackFxGuidHex(mediaTrack, touched.fx);
}

int currentTrackCount()
{
    return ReaperApi::GetNumTracks ? ReaperApi::GetNumTracks() : 0;
}

std::int32_t touchedTrackIndex(MediaTrack* track)
{
    if (track == nullptr)
        return -2;
    if (ReaperApi::GetMasterTrack && track == ReaperApi::GetMasterTrack(nullptr))
        return -1;
    if (!ReaperApi::GetTrack)
        return -2;
    const int count = currentTrackCount();
    for (int i = 0; i < count; ++i)
        if (ReaperApi::GetTrack(nullptr, i) == track)
            return i;
    return -2;
}

VolumePan readTrackVolumePan(MediaTrack* track)
{
    VolumePan levels;
    if (track != nullptr && ReaperApi::GetTrackUIVolPan)
        levels.read = ReaperApi::GetTrackUIVolPan(track, &levels.volume, &levels.pan);
    return levels;
}

VolumePan readSendVolumePan(MediaTrack* track, int send)
{
    VolumePan levels;
    if (track != nullptr && ReaperApi::GetTrackSendUIVolPan)
        levels.read = ReaperApi::GetTrackSendUIVolPan(track, send, &levels.volume, &levels.pan);
    return levels;
}

int sendCountOf(MediaTrack* track)
{
    return track != nullptr && ReaperApi::GetTrackNumSends ? ReaperApi::GetTrackNumSends(track, 0)
                                                           : 0;
}

void readTrackSends(MediaTrack* track, std::vector<double>& volumes, std::vector<double>& pans)
{
    const int count = std::max(0, sendCountOf(track));
    volumes.assign((size_t)count, 0.0);
    pans.assign((size_t)count, 0.0);
    for (int send = 0; send < count; ++send)
    {
        const auto levels = readSendVolumePan(track, send);
        volumes[(size_t)send] = levels.volume;
        pans[(size_t)send] = levels.pan;
    }
}
