#include "extension/capture/TouchDetection.h"

#include "foundation/host/InstanceFxName.h"
#include "extension/capture/TouchReading.h"
#include "modulation/graph/DestinationLookup.h"
#include "modulation/graph/ModulationNode.h"
#include "foundation/host/ReaperApi.h"

namespace
{
// A run-time node already drives this target. FX parameters compare track,
// FX and parameter; sends also the send; volume and pan the track alone.
bool drivenByNode(const juce::OwnedArray<ModulationNode>& nodes, std::int32_t kind,
                  std::int32_t track, std::int32_t fx = -2, std::int32_t param = -2,
                  std::int32_t send = -2)
{
    for (const auto* node : nodes)
    {
        const auto& d = node->destination;
        if (d.destKind.get() != kind || d.trackIndex.get() != track)
            continue;
        if (kind == TouchKind::fxParameter &&
            (d.fxIndex.get() != fx || d.paramIndex.get() != param))
            continue;
        if ((kind == TouchKind::sendVolume || kind == TouchKind::sendPan) &&
            d.sendIndex.get() != send)
            continue;
        return true;
    }
    return false;
}

bool isMakersFx(const ProjectScan& scan, const TouchedFx& touched)
{
    const ProjectFxInfo* fx = findScannedFx(scan, touched.track, touched.item, touched.fx);
    return fx != nullptr && isMakersFxName(fx->name);
}

void detectFxParameter(ParameterCapture& capture, const juce::OwnedArray<ModulationNode>& nodes,
                       const ProjectScan& scan)
{
    const TouchedFx touched = readTouchedFx();
    if (!touched.names() ||
        drivenByNode(nodes, TouchKind::fxParameter, touched.track, touched.fx, touched.param) ||
        isMakersFx(scan, touched))
        return;
    // A take FX is read through its take, so the value is the touched one.
    const double value = readFxParameter(touched);
    if (touched.sameAs(capture.touchedSnapshot()) &&
        !movedPastThreshold(value, capture.touchedValue))
        return;
    capture.noteTouched(touched, value);
    capture.pendingKind = TouchKind::fxParameter;
}

void detectTrackLevels(ParameterCapture& capture, const juce::OwnedArray<ModulationNode>& nodes)
{
    MediaTrack* const track =
        ReaperApi::GetLastTouchedTrack ? ReaperApi::GetLastTouchedTrack() : nullptr;
    if (track == nullptr)
        return;
    if (track != capture.lastTrack)
    {
        capture.takeTrackBaseline(track);
        return;
    }
    capture.lastTrackIndex = touchedTrackIndex(track);
    const VolumePan levels = readTrackVolumePan(track);
    if (!levels.read)
        return;
    std::int32_t kind = TouchKind::none;
    if (movedPastThreshold(levels.volume, capture.lastTrackVolume))
    {
        capture.lastTrackVolume = levels.volume;
        kind = TouchKind::trackVolume;
    }
    else if (movedPastThreshold(levels.pan, capture.lastTrackPan))
    {
        capture.lastTrackPan = levels.pan;
        kind = TouchKind::trackPan;
    }
    if (kind != TouchKind::none && !drivenByNode(nodes, kind, capture.lastTrackIndex))
        capture.pendingKind = kind;
}

void noteSendChange(ParameterCapture& capture, const juce::OwnedArray<ModulationNode>& nodes,
                    std::int32_t kind, int r, int s)
{
    capture.lastSendTrack = r;
    capture.lastSendIndex = s;
    capture.lastSendKind = kind;
    if (!drivenByNode(nodes, kind, r, -2, -2, s))
        capture.pendingKind = kind;
}

void detectTrackSends(ParameterCapture& capture, const juce::OwnedArray<ModulationNode>& nodes,
                      int r)
{
    const auto index = (size_t)r;
    MediaTrack* const track = destinationTrack(r);
    const int count = sendCountOf(track);
    auto& volumes = capture.sendVolumes[index];
    auto& pans = capture.sendPans[index];
    if ((int)volumes.size() != count || (int)pans.size() != count)
    {
        capture.takeSendBaseline(index);
        return;
    }
    for (int s = 0; s < count; ++s)
    {
        const VolumePan levels = readSendVolumePan(track, s);
        if (!levels.read)
            continue;
        if (movedPastThreshold(levels.volume, volumes[(size_t)s]))
        {
            volumes[(size_t)s] = levels.volume;
            noteSendChange(capture, nodes, TouchKind::sendVolume, r, s);
        }
        else if (movedPastThreshold(levels.pan, pans[(size_t)s]))
        {
            pans[(size_t)s] = levels.pan;
            noteSendChange(capture, nodes, TouchKind::sendPan, r, s);
        }
    }
}

void detectSends(ParameterCapture& capture, const juce::OwnedArray<ModulationNode>& nodes)
{
    const int trackCount = currentTrackCount();
    if (capture.sendVolumes.size() != (size_t)trackCount + 1 ||
        capture.sendPans.size() != (size_t)trackCount + 1)
        capture.takeSendBaseline();
    for (int r = 0; r <= trackCount; ++r)
        detectTrackSends(capture, nodes, r);
}
} // namespace

void detectTouchedChanges(ParameterCapture& capture, const juce::OwnedArray<ModulationNode>& nodes,
                          const ProjectScan& scan)
{
    detectFxParameter(capture, nodes, scan);
    detectTrackLevels(capture, nodes);
    detectSends(capture, nodes);
}
