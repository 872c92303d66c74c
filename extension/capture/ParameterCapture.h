#pragma once

// What the user last touched in REAPER: an FX parameter (track FX or take
// FX), a track's volume or pan, or a send's volume or pan. The capture keeps
// a snapshot of what it saw, the kind of the last change it detected, and
// the target that a knob is to be made for. Message thread only.

#include "foundation/host/ProjectScan.h"
#include "extension/capture/TouchReading.h"
#include "modulation/graph/ModulationDestination.h"
#include "reaper/ReaperTypes.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

// Kinds of a touched target: those of the run-time destinations, and none.
namespace TouchKind
{
using namespace DestinationKind;
inline constexpr std::int32_t none = 0;
} // namespace TouchKind

// The target that a knob is made for.
struct CapturedTarget
{
    std::int32_t trackIndex = -2; // -1: the master track
    std::int32_t fxIndex = -2;    // -1 for volume, pan and sends
    std::int32_t paramIndex = -2; // the kind (2..5) for volume, pan and sends
    std::int32_t itemIndex = -2;  // below 0: a track FX
    std::int32_t takeIndex = -2;
    std::int32_t sendIndex = -2; // below 0: no send
    std::int32_t kind = TouchKind::none;
    juce::String fxName;    // or a made-up label ("Vol 3", "SendPan 2 1")
    juce::String paramName; // or "Vol", "Pan", "SendVol", "SendPan"
    double value = 0.0;     // normalised 0..1
};

class ParameterCapture
{
public:
    static constexpr double noValue = -9999.0;
    static constexpr double threshold = 0.005; // a change is a difference above this

    std::int32_t mappingMode = 0;
    juce::String mappingMacroId;
    std::int32_t placeX = 0;
    std::int32_t placeY = 0;
    CapturedTarget target;
    std::int32_t pendingKind = TouchKind::none;

    // The last touched FX parameter as REAPER reported it (-2: unset).
    std::int32_t touchedTrack = -2;
    std::int32_t touchedFx = -2;
    std::int32_t touchedParam = -2;
    std::int32_t touchedItem = -2;
    std::int32_t touchedTake = -2;
    double touchedValue = noValue;
    // Its FX's GUID text when it was touched: the indices above shift when
    // tracks, items or FX move, the GUID names the same FX (empty: unknown).
    juce::String touchedFxGuid;

    // The last touched track: -1 the master track, -2 none or not found.
    MediaTrack* lastTrack = nullptr;
    std::int32_t lastTrackIndex = -2;
    double lastTrackVolume = noValue;
    double lastTrackPan = noValue;

    // Per track index 0..n (n, the track count, is the master track): the
    // volume and pan of each of its sends.
    std::vector<std::vector<double>> sendVolumes;
    std::vector<std::vector<double>> sendPans;
    std::int32_t lastSendTrack = -2;
    std::int32_t lastSendIndex = -2;
    std::int32_t lastSendKind = TouchKind::none;

    // Link entries made in mapping mode whose "Min" and "Max" widen to the
    // values their knob's target takes while the mode lasts.
    juce::Array<juce::ValueTree> widenTargets;

    // A complete new snapshot of what REAPER reports as last touched.
    void captureTouchedState();

    // The last touched FX parameter as the snapshot holds it, and a new one
    // with its value.
    TouchedFx touchedSnapshot() const;
    void noteTouched(const TouchedFx& touched, double value);

    // The touched FX parameter's indices where the scan finds its FX's GUID
    // now; false when the FX is gone. Indices without a GUID stay.
    bool followTouchedFx(const ProjectScan& scan);

    // Turns the pending change into `target`; x, y is where its knob goes.
    // False when nothing is pending, the kind is unknown, or the touched FX
    // is no longer in the scan.
    bool resolveCapturedTarget(int x, int y, const ProjectScan& scan);

    // Mapping mode for a macro: every newly touched target becomes a knob
    // linked to it. Starting clears the capture and takes a new snapshot.
    void startMapping(const juce::String& macroId);
    void stopMapping();
    bool isMapping() const { return mappingMode != 0; }

    // Mapping mode off with nothing pending: no mapping macro, the place
    // (0, 0), no link entries to widen. The snapshot stays.
    void resetMapping();

    // After a state restore: the same reset.
    void resetAfterReload();

    // New baselines, with nothing pending: the last touched track (null for
    // none) with its index, volume and pan; every track's sends; the sends
    // of track index r alone.
    void takeTrackBaseline(MediaTrack* track);
    void takeSendBaseline();
    void takeSendBaseline(size_t r);

    // Follows REAPER's last touched track: a new one becomes the baseline;
    // for the same one the index is refreshed and its current volume and pan
    // are returned, to compare with the baseline. Nothing for no track.
    std::optional<VolumePan> followLastTouchedTrack();
};

// An FX-parameter target for what REAPER reported, with its value (a take
// FX read through its take) and its names from the scan.
CapturedTarget fxParameterTarget(const TouchedFx& touched, const ProjectScan& scan);

// A change, for the capture: a difference above its threshold.
inline bool movedPastThreshold(double now, double before)
{
    return std::abs(now - before) > ParameterCapture::threshold;
}

// Puts the FX and parameter names of a scanned FX on an FX-parameter target.
void completeCapturedTarget(CapturedTarget& target, const ProjectScan& scan);

// A volume, pan or send target of `kind` with its label and current value.
CapturedTarget trackLevelTarget(std::int32_t kind, std::int32_t trackIndex, MediaTrack* track,
                                std::int32_t sendIndex);
