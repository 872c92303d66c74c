#include "extension/capture/MappingCapture.h"

#include "extension/instance/Extension.h"
#include "foundation/host/InstanceFxName.h"
#include "extension/slots/SlotTree.h"
#include "extension/capture/TouchReading.h"
#include "modulation/graph/DestinationLookup.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"

#include <optional>

namespace
{
// The host track and the slot tracks stand at positions 0..slots.
bool onHostOrSlotTrack(std::int32_t track, int slots)
{
    return track >= 0 && track <= slots;
}

// The parameter the snapshot holds: at its indices, or at the ones REAPER
// reports for its effect now that tracks or effects moved (a slot track
// made shifts every track below it). Its knob still names the old indices
// until the graph finds them again, so taking it for a new touch would make
// it a second knob.
bool stillTheSnapshotsParameter(const ParameterCapture& capture, const TouchedFx& touched)
{
    if (touched.sameAs(capture.touchedSnapshot()))
        return true;
    return touched.param == capture.touchedParam && capture.touchedFxGuid.isNotEmpty() &&
           guidOfTouchedFx(touched) == capture.touchedFxGuid;
}

std::optional<CapturedTarget> touchedFxTarget(const ParameterCapture& capture, int slots,
                                              const ProjectScan& scan)
{
    const TouchedFx touched = readTouchedFx();
    if (!touched.names() || onHostOrSlotTrack(touched.track, slots))
        return std::nullopt;
    if (stillTheSnapshotsParameter(capture, touched) &&
        !movedPastThreshold(readFxParameter(touched), capture.touchedValue))
        return std::nullopt;
    CapturedTarget target = fxParameterTarget(touched, scan);
    // The maker's effects (carriers, this plug-in) are never modulation targets.
    if (isMakersFxName(target.fxName))
        return std::nullopt;
    return target;
}

std::optional<CapturedTarget> touchedTrackTarget(ParameterCapture& capture)
{
    const auto current = capture.followLastTouchedTrack();
    if (!current || capture.lastTrackIndex < -1)
        return std::nullopt;
    MediaTrack* const track = capture.lastTrack;
    if (movedPastThreshold(current->volume, capture.lastTrackVolume))
        return trackLevelTarget(TouchKind::trackVolume, capture.lastTrackIndex, track, -2);
    if (movedPastThreshold(current->pan, capture.lastTrackPan))
        return trackLevelTarget(TouchKind::trackPan, capture.lastTrackIndex, track, -2);
    return std::nullopt;
}

std::optional<CapturedTarget> touchedSendTarget(const ParameterCapture& capture)
{
    const size_t lists = std::min(capture.sendVolumes.size(), capture.sendPans.size());
    const size_t master = capture.sendVolumes.size() - 1;
    for (size_t r = 0; r < lists; ++r)
    {
        const int trackIndex = r == master ? -1 : (int)r;
        MediaTrack* const track = destinationTrack(trackIndex);
        const auto& volumes = capture.sendVolumes[r];
        const auto& pans = capture.sendPans[r];
        for (size_t s = 0; s < std::min(volumes.size(), pans.size()); ++s)
        {
            const VolumePan levels = readSendVolumePan(track, (int)s);
            if (!levels.read)
                continue;
            if (movedPastThreshold(levels.volume, volumes[s]))
                return trackLevelTarget(TouchKind::sendVolume, trackIndex, track, (int)s);
            if (movedPastThreshold(levels.pan, pans[s]))
                return trackLevelTarget(TouchKind::sendPan, trackIndex, track, (int)s);
        }
    }
    return std::nullopt;
}

std::optional<CapturedTarget> newlyTouchedTarget(Extension& extension)
{
    auto& capture = extension.parameterCapture;
    const int slots = slot_tree::slotsOf(extension.rootTree).getNumChildren();
    if (auto target = touchedFxTarget(capture, slots, extension.projectScan))
        return target;
    if (auto target = touchedTrackTarget(capture))
        return target;
    return touchedSendTarget(capture);
}

const ModulationNodeBinding* bindingOfType(const ParamLinkManager& manager,
                                           const juce::Identifier& type)
{
    for (const auto* binding : manager.bindings)
        if (binding->tree.hasType(type))
            return binding;
    return nullptr;
}
} // namespace

void captureForMapping(Extension& extension, const std::function<void()>& refreshPage)
{
    auto& capture = extension.parameterCapture;
    if (auto target = newlyTouchedTarget(extension))
    {
        capture.target = *target;
        const auto addKnob = instanceParts().addKnob;
        const bool added = addKnob != nullptr && addKnob(extension, capture.target, 0, 0);
        if (added && extension.pageUpdates.webView != nullptr)
            refreshPage();
        capture.captureTouchedState();
    }
    if (capture.isMapping())
        widenMappedRanges(extension);
}

void widenMappedRanges(Extension& extension)
{
    for (auto& entry : extension.parameterCapture.widenTargets)
    {
        const auto* binding = bindingOfType(extension.paramLinkManager, entry.getType());
        if (binding == nullptr || binding->node == nullptr)
            continue;
        const double value = binding->node->read();
        // Below 0 the node has no value to give (its track is gone).
        if (value < 0.0)
            continue;
        if (value < (double)entry[IDs::Min])
            entry.setProperty(IDs::Min, value, nullptr);
        if ((double)entry[IDs::Max] < value)
            entry.setProperty(IDs::Max, value, nullptr);
    }
}
