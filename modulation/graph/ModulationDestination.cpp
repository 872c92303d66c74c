#include "modulation/graph/ModulationDestination.h"

#include "modulation/graph/DestinationLookup.h"
#include "plugin/host/ReaperApi.h"

#include <algorithm>
#include <cmath>

namespace
{
double volumeToNormalized(double gain) noexcept
{
    return std::sqrt(std::clamp(gain / 4.0, 0.0, 1.0));
}

double normalizedToVolume(double v) noexcept
{
    const double clamped = std::clamp(v, 0.0, 1.0);
    return 4.0 * clamped * clamped;
}

double panToNormalized(double pan) noexcept
{
    return (pan + 1.0) * 0.5;
}

double normalizedToPan(double v) noexcept
{
    return 2.0 * v - 1.0;
}

// The object behind the indices is the stored one. An object that is not
// there (no GUID) never is, even for a destination set up while it was
// missing (empty text): REAPER is not asked about objects that do not exist.
bool isStored(const GuidKey& key, const GUID* current) noexcept
{
    return current != nullptr && key.matches(current);
}

bool isVolume(std::int32_t kind) noexcept
{
    return kind == DestinationKind::trackVolume || kind == DestinationKind::sendVolume;
}

// Volume and pan of the track (kinds 2, 3; only the one asked for) or of one
// of its sends (kinds 4, 5). False when REAPER gives none.
bool readVolumeAndPan(MediaTrack* track, std::int32_t kind, int sendIndex, double& volume,
                      double& pan) noexcept
{
    if (kind == DestinationKind::trackVolume || kind == DestinationKind::trackPan)
        return ReaperApi::GetTrackUIVolPan &&
               ReaperApi::GetTrackUIVolPan(track,
                                           kind == DestinationKind::trackVolume ? &volume : nullptr,
                                           kind == DestinationKind::trackPan ? &pan : nullptr);
    return ReaperApi::GetTrackSendUIVolPan &&
           ReaperApi::GetTrackSendUIVolPan(track, sendIndex, &volume, &pan);
}
} // namespace

void ModulationDestination::setTrackGuid(const juce::String& text)
{
    trackGuidText = text;
    trackKey.set(text);
}

void ModulationDestination::setFxGuid(const juce::String& text)
{
    fxGuidText = text;
    fxKey.set(text);
}

double ModulationDestination::readNormalized(double whenMoved) const noexcept
{
    MediaTrack* track = destinationTrack(trackIndex);
    if (track == nullptr)
        return -1.0;
    if (!isStored(trackKey, trackGuidOf(track)))
        return whenMoved;

    const std::int32_t kind = destKind;
    if (kind == DestinationKind::fxParameter)
        return readParameter(track, whenMoved);
    if (kind < DestinationKind::trackVolume || kind > DestinationKind::sendPan)
        return 0.0;

    double volume = 0.0;
    double pan = 0.0;
    if (!readVolumeAndPan(track, kind, sendIndex, volume, pan))
        return whenMoved;
    return isVolume(kind) ? volumeToNormalized(volume) : panToNormalized(pan);
}

double ModulationDestination::readParameter(MediaTrack* track, double whenMoved) const noexcept
{
    if (itemIndex < 0)
    {
        if (!isStored(fxKey, trackFxGuidOf(track, fxIndex)) ||
            !ReaperApi::TrackFX_GetParamNormalized)
            return whenMoved;
        return ReaperApi::TrackFX_GetParamNormalized(track, fxIndex, paramIndex);
    }
    MediaItem_Take* take = destinationTake(track, itemIndex, takeIndex);
    if (take == nullptr || !isStored(fxKey, takeFxGuidOf(take, fxIndex)) ||
        !ReaperApi::TakeFX_GetParamNormalized)
        return whenMoved;
    return ReaperApi::TakeFX_GetParamNormalized(take, fxIndex, paramIndex);
}

bool ModulationDestination::writeNormalized(double v) noexcept
{
    MediaTrack* track = destinationTrack(trackIndex);
    if (track == nullptr || !isStored(trackKey, trackGuidOf(track)))
        return false;

    switch (destKind.get())
    {
    case DestinationKind::fxParameter:
        writeParameter(track, v);
        return false;
    case DestinationKind::trackVolume:
        if (!ReaperApi::SetTrackUIVolume)
            return false;
        ReaperApi::SetTrackUIVolume(track, normalizedToVolume(v), false, false, 0);
        return true;
    case DestinationKind::trackPan:
        if (!ReaperApi::SetTrackUIPan)
            return false;
        ReaperApi::SetTrackUIPan(track, normalizedToPan(v), false, false, 0);
        return true;
    case DestinationKind::sendVolume:
        if (!ReaperApi::SetTrackSendUIVol)
            return false;
        ReaperApi::SetTrackSendUIVol(track, sendIndex, normalizedToVolume(v), 0);
        return true;
    case DestinationKind::sendPan:
        if (!ReaperApi::SetTrackSendUIPan)
            return false;
        ReaperApi::SetTrackSendUIPan(track, sendIndex, normalizedToPan(v), 0);
        return true;
    default:
        return false;
    }
}

MediaTrack* ModulationDestination::trackOfStoredFx() const noexcept
{
    MediaTrack* track = destinationTrack(trackIndex);
    if (track == nullptr || !isStored(trackKey, trackGuidOf(track)) ||
        !isStored(fxKey, trackFxGuidOf(track, fxIndex)))
        return nullptr;
    return track;
}

void ModulationDestination::writeParameter(MediaTrack* track, double v) noexcept
{
    if (itemIndex < 0)
    {
        if (isStored(fxKey, trackFxGuidOf(track, fxIndex)) && ReaperApi::TrackFX_SetParamNormalized)
            ReaperApi::TrackFX_SetParamNormalized(track, fxIndex, paramIndex, v);
        return;
    }
    MediaItem_Take* take = destinationTake(track, itemIndex, takeIndex);
    if (take != nullptr && isStored(fxKey, takeFxGuidOf(take, fxIndex)) &&
        ReaperApi::TakeFX_SetParamNormalized)
        ReaperApi::TakeFX_SetParamNormalized(take, fxIndex, paramIndex, v);
}
