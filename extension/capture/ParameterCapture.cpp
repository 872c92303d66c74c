#include "extension/capture/ParameterCapture.h"

#include "extension/capture/TouchReading.h"
#include "modulation/graph/DestinationLookup.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"

void ParameterCapture::captureTouchedState()
{
    const TouchedFx touched = readTouchedFx();
    const bool named = touched.param >= 0 && touched.fx >= 0 && touched.track >= -1;
    noteTouched(touched, named ? readFxParameter(touched) : noValue);
    takeTrackBaseline(ReaperApi::GetLastTouchedTrack ? ReaperApi::GetLastTouchedTrack() : nullptr);
    takeSendBaseline();
}

void ParameterCapture::takeTrackBaseline(MediaTrack* track)
{
    lastTrack = track;
    lastTrackIndex = touchedTrackIndex(track);
    const VolumePan levels = readTrackVolumePan(track);
    lastTrackVolume = levels.read ? levels.volume : noValue;
    lastTrackPan = levels.read ? levels.pan : noValue;
}

std::optional<VolumePan> ParameterCapture::followLastTouchedTrack()
{
    MediaTrack* const track =
        ReaperApi::GetLastTouchedTrack ? ReaperApi::GetLastTouchedTrack() : nullptr;
    if (track == nullptr)
        return std::nullopt;
    if (track != lastTrack)
    {
        takeTrackBaseline(track);
        return std::nullopt;
    }
    lastTrackIndex = touchedTrackIndex(track);
    const VolumePan levels = readTrackVolumePan(track);
    return levels.read ? std::optional<VolumePan>(levels) : std::nullopt;
}

void ParameterCapture::takeSendBaseline()
{
    const size_t lists = (size_t)currentTrackCount() + 1;
    sendVolumes.assign(lists, {});
    sendPans.assign(lists, {});
    for (size_t r = 0; r < lists; ++r)
        takeSendBaseline(r);
}

void ParameterCapture::takeSendBaseline(size_t r)
{
    readTrackSends(destinationTrack((int)r), sendVolumes[r], sendPans[r]);
}

void ParameterCapture::startMapping(const juce::String& macroId)
{
    *this = ParameterCapture();
    mappingMacroId = macroId;
    mappingMode = 1;
    captureTouchedState();
}

void ParameterCapture::stopMapping()
{
    mappingMode = 0;
    mappingMacroId.clear();
}

void ParameterCapture::resetMapping()
{
    stopMapping();
    placeX = 0;
    placeY = 0;
    widenTargets.clear();
    pendingKind = TouchKind::none;
}

void ParameterCapture::resetAfterReload()
{
    resetMapping();
}

TouchedFx ParameterCapture::touchedSnapshot() const
{
    TouchedFx snapshot;
    snapshot.track = touchedTrack;
    snapshot.fx = touchedFx;
    snapshot.param = touchedParam;
    snapshot.item = touchedItem;
    snapshot.take = touchedTake;
    return snapshot;
}

bool ParameterCapture::followTouchedFx(const ProjectScan& scan)
{
    if (touchedFxGuid.isEmpty())
        return true;
    for (size_t position = 0; position < scan.size(); ++position)
    {
        const auto& record = scan[position];
        const auto track = position + 1 == scan.size() ? -1 : (std::int32_t)position;
        for (const auto& fx : record.trackFx)
            if (fx.guid == touchedFxGuid)
            {
                touchedTrack = track;
                touchedFx = fx.fxIndex;
                if (touchedItem >= 0)
                    touchedItem = touchedTake = -1;
                return true;
            }
        for (const auto& fx : record.takeFx)
            if (fx.guid == touchedFxGuid)
            {
                touchedTrack = track;
                touchedFx = fx.fxIndex;
                touchedItem = fx.itemIndex;
                touchedTake = fx.takeIndex;
                return true;
            }
    }
    return false;
}

void ParameterCapture::noteTouched(const TouchedFx& touched, double value)
{
    touchedFxGuid = guidOfTouchedFx(touched);
    touchedTrack = touched.track;
    touchedFx = touched.fx;
    touchedParam = touched.param;
    touchedItem = touched.item;
    touchedTake = touched.take;
    touchedValue = value;
}

CapturedTarget fxParameterTarget(const TouchedFx& touched, const ProjectScan& scan)
{
    CapturedTarget target;
    target.kind = TouchKind::fxParameter;
    target.trackIndex = touched.track;
    target.fxIndex = touched.fx;
    target.paramIndex = touched.param;
    target.itemIndex = touched.item;
    target.takeIndex = touched.take;
    target.value = readFxParameter(touched);
    completeCapturedTarget(target, scan);
    return target;
}

bool ParameterCapture::resolveCapturedTarget(int x, int y, const ProjectScan& scan)
{
    placeX = x;
    placeY = y;
    if (pendingKind == TouchKind::none)
        return false;
    target = CapturedTarget();
    switch (pendingKind)
    {
    case TouchKind::fxParameter:
        if (!followTouchedFx(scan))
        {
            pendingKind = TouchKind::none;
            return false;
        }
        target = fxParameterTarget(touchedSnapshot(), scan);
        return true;
    case TouchKind::trackVolume:
    case TouchKind::trackPan:
        target = trackLevelTarget(pendingKind, lastTrackIndex, lastTrack, -2);
        return true;
    case TouchKind::sendVolume:
    case TouchKind::sendPan:
    {
        const int trackIndex = lastSendTrack == currentTrackCount() ? -1 : lastSendTrack;
        target = trackLevelTarget(lastSendKind, trackIndex, destinationTrack(lastSendTrack),
                                  lastSendIndex);
        return true;
    }
    default:
        return false;
    }
}

void completeCapturedTarget(CapturedTarget& target, const ProjectScan& scan)
{
    if (target.kind != TouchKind::fxParameter)
        return;
    const ProjectFxInfo* fx =
        findScannedFx(scan, target.trackIndex, target.itemIndex, target.fxIndex);
    if (fx == nullptr)
        return;
    target.fxName = fx->name;
    if (target.paramIndex >= 0 && (size_t)target.paramIndex < fx->params.size())
        target.paramName = fx->params.name((size_t)target.paramIndex);
}

namespace
{
const char* labelOf(std::int32_t kind)
{
    switch (kind)
    {
    case TouchKind::trackVolume:
        return "Vol";
    case TouchKind::trackPan:
        return "Pan";
    case TouchKind::sendVolume:
        return "SendVol";
    default:
        return "SendPan";
    }
}

double normalisedVolume(double gain)
{
    return juce::jlimit(0.0, 1.0, volumeRange.convertTo0to1(gain));
}
} // namespace

CapturedTarget trackLevelTarget(std::int32_t kind, std::int32_t trackIndex, MediaTrack* track,
                                std::int32_t sendIndex)
{
    const bool send = kind == TouchKind::sendVolume || kind == TouchKind::sendPan;
    const VolumePan levels = send ? readSendVolumePan(track, sendIndex) : readTrackVolumePan(track);
    const double volume = levels.read ? levels.volume : 0.0;
    const double pan = levels.read ? levels.pan : 0.0;

    CapturedTarget target;
    target.kind = kind;
    target.trackIndex = trackIndex;
    target.fxIndex = -1;
    target.paramIndex = kind;
    target.sendIndex = send ? sendIndex : -2;
    const bool volumeKind = kind == TouchKind::trackVolume || kind == TouchKind::sendVolume;
    target.value = volumeKind ? normalisedVolume(volume) : (pan + 1.0) * 0.5;
    target.paramName = labelOf(kind);
    target.fxName = target.paramName + " " + juce::String(trackIndex + 1);
    if (send)
        target.fxName << " " << juce::String(sendIndex + 1);
    return target;
}
