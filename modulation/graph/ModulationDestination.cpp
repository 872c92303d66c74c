#include "modulation/graph/ModulationDestination.h"

#include "modulation/graph/DestinationLookup.h"
#include "modulation/realtime/BlockLookups.h"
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

DestinationTarget ModulationDestination::locate(BlockLookups* block) const noexcept
{
    DestinationTarget target;
    target.kind = destKind;
    target.fx = fxIndex;
    target.param = paramIndex;
    target.send = sendIndex;

    const int index = trackIndex;
    const GUID* guid = nullptr;
    if (block != nullptr)
        target.track = block->track(index, guid);
    else if ((target.track = destinationTrack(index)) != nullptr)
        guid = trackGuidOf(target.track);
    if (target.track == nullptr)
        return target;
    target.trackStored = isStored(trackKey, guid);
    if (!target.trackStored || target.kind != DestinationKind::fxParameter)
        return target;

    const int item = itemIndex;
    if (item < 0)
    {
        const GUID* fxGuid = block != nullptr ? block->trackFxGuid(target.track, target.fx)
                                              : trackFxGuidOf(target.track, target.fx);
        target.fxStored = isStored(fxKey, fxGuid);
        return target;
    }
    target.take = destinationTake(target.track, item, takeIndex);
    target.fxStored =
        target.take != nullptr && isStored(fxKey, takeFxGuidOf(target.take, target.fx));
    return target;
}

double ModulationDestination::readNormalized(double whenMoved) const noexcept
{
    return readNormalized(locate(), whenMoved);
}

double ModulationDestination::readNormalized(const DestinationTarget& target,
                                             double whenMoved) const noexcept
{
    if (target.track == nullptr)
        return -1.0;
    if (!target.trackStored)
        return whenMoved;

    const std::int32_t kind = target.kind;
    if (kind == DestinationKind::fxParameter)
    {
        if (!target.fxStored)
            return whenMoved;
        if (target.take == nullptr)
            return ReaperApi::TrackFX_GetParamNormalized
                       ? ReaperApi::TrackFX_GetParamNormalized(target.track, target.fx,
                                                               target.param)
                       : whenMoved;
        return ReaperApi::TakeFX_GetParamNormalized
                   ? ReaperApi::TakeFX_GetParamNormalized(target.take, target.fx, target.param)
                   : whenMoved;
    }
    if (kind < DestinationKind::trackVolume || kind > DestinationKind::sendPan)
        return 0.0;

    double volume = 0.0;
    double pan = 0.0;
    if (!readVolumeAndPan(target.track, kind, target.send, volume, pan))
        return whenMoved;
    return isVolume(kind) ? volumeToNormalized(volume) : panToNormalized(pan);
}

bool ModulationDestination::writeNormalized(double v) noexcept
{
    return writeNormalized(locate(), v);
}

bool ModulationDestination::writeNormalized(const DestinationTarget& target, double v) noexcept
{
    if (target.track == nullptr || !target.trackStored)
        return false;

    MediaTrack* track = target.track;
    switch (target.kind)
    {
    case DestinationKind::fxParameter:
        if (!target.fxStored)
            return false;
        if (target.take == nullptr)
        {
            if (ReaperApi::TrackFX_SetParamNormalized)
                ReaperApi::TrackFX_SetParamNormalized(track, target.fx, target.param, v);
        }
        else if (ReaperApi::TakeFX_SetParamNormalized)
            ReaperApi::TakeFX_SetParamNormalized(target.take, target.fx, target.param, v);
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
        ReaperApi::SetTrackSendUIVol(track, target.send, normalizedToVolume(v), 0);
        return true;
    case DestinationKind::sendPan:
        if (!ReaperApi::SetTrackSendUIPan)
            return false;
        ReaperApi::SetTrackSendUIPan(track, target.send, normalizedToPan(v), 0);
        return true;
    default:
        return false;
    }
}

MediaTrack* ModulationDestination::trackOfStoredFx() const noexcept
{
    // The FX guard is the track FX's whatever the kind: a carrier's slider.
    MediaTrack* track = destinationTrack(trackIndex);
    if (track == nullptr || !isStored(trackKey, trackGuidOf(track)) ||
        !isStored(fxKey, trackFxGuidOf(track, fxIndex)))
        return nullptr;
    return track;
}

bool ModulationDestination::isStoredTrackFx(MediaTrack* track) const noexcept
{
    return track != nullptr && isStored(fxKey, trackFxGuidOf(track, fxIndex));
}
