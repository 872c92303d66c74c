#pragma once

// The value in the REAPER project that a run-time modulation node reads and
// writes: an FX or take-FX parameter, a track's volume or pan, or a send's
// volume or pan, addressed by indices and guarded by the GUIDs of the track
// and FX it was set up for. Indices shift when the user reorders tracks,
// items or FX; a read or write whose indices no longer lead to the stored
// GUIDs leaves REAPER alone until the indices are found again.
//
// Values are normalised to 0..1:
//   FX parameter   REAPER's normalised value, unchanged
//   volume         gain g <-> sqrt(g / 4), clamped (volumeRange without snapping)
//   pan            pan p  <-> (p + 1) / 2
//
// Threads: the setters and initDestination run on the message thread;
// readNormalized and writeNormalized run on the audio thread as well and
// never allocate or lock (the guard compares GUID bytes, not texts).

#include "modulation/graph/DestinationLookup.h"
#include "modulation/graph/GuidKey.h"
#include "modulation/realtime/BlockLookups.h"
#include "modulation/realtime/RelaxedAtomic.h"
#include "foundation/host/ReaperApi.h"
#include "reaper/ReaperTypes.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace DestinationKind
{
enum : std::int32_t
{
    fxParameter = 1,
    trackVolume = 2,
    trackPan = 3,
    sendVolume = 4,
    sendPan = 5
};
}

// The FX GUID text of a destination that addresses no FX; matches no FX.
inline const char* const noFxGuid = "None";

// Where a destination's indices lead at one moment: found once, then read
// and written any number of times without asking REAPER again, so that a
// read and the write after it reach the same object even when the message
// thread moves the indices in between. Holds REAPER's pointers: use it
// within the audio block (or message-thread step) it was found in.
struct DestinationTarget
{
    MediaTrack* track = nullptr; // null: no track behind the index
    MediaItem_Take* take = nullptr;
    bool trackStored = false; // the track is the one set up for
    bool fxStored = false;    // a parameter's track or take FX is, too
    std::int32_t kind = 0;
    std::int32_t fx = -2;
    std::int32_t param = -2;
    std::int32_t send = -2;
};

struct ModulationDestination
{
    ModulationDestination() = default;
    ModulationDestination(const ModulationDestination&) = delete;
    ModulationDestination& operator=(const ModulationDestination&) = delete;

    RelaxedAtomic<std::int32_t> destKind{0};
    // -1, or the project's track count, is the master track.
    RelaxedAtomic<std::int32_t> trackIndex{-2};
    RelaxedAtomic<std::int32_t> fxIndex{-2};
    RelaxedAtomic<std::int32_t> paramIndex{-2};
    // Negative: a track FX; otherwise an FX of take takeIndex of this item.
    RelaxedAtomic<std::int32_t> itemIndex{-2};
    RelaxedAtomic<std::int32_t> takeIndex{-2};
    RelaxedAtomic<std::int32_t> sendIndex{-2};

    // GUID texts, for the tree and the console (message thread only).
    // Setting a text also sets the bytes the audio path compares.
    const juce::String& trackGuid() const noexcept { return trackGuidText; }
    const juce::String& fxGuid() const noexcept { return fxGuidText; }
    void setTrackGuid(const juce::String& text);
    void setFxGuid(const juce::String& text);

    // The objects behind the indices now; with `block`, from the answers
    // REAPER gave earlier in the same audio block. Inline, like the target
    // forms of the read and the write below: the graph pass runs them for
    // every destination in every block.
    DestinationTarget locate(BlockLookups* block = nullptr) const noexcept;

    // The current normalised value. -1 when no track is behind trackIndex;
    // `whenMoved` when the track or FX there is not the stored one, the take
    // is missing, or REAPER gives no value; 0 for an unknown kind.
    double readNormalized(double whenMoved) const noexcept;
    double readNormalized(const DestinationTarget& target, double whenMoved) const noexcept;

    // Writes v unless the track is missing or not the stored one (or the FX,
    // for a parameter). True when a volume or pan was written.
    bool writeNormalized(double v) noexcept;
    bool writeNormalized(const DestinationTarget& target, double v) noexcept;

    // The track behind trackIndex when it and the track FX behind fxIndex
    // are the stored ones; null otherwise. For the callers that reach a
    // track FX's parameters themselves (a macro's carrier slider).
    MediaTrack* trackOfStoredFx() const noexcept;

    // Whether the track FX behind fxIndex on `track` is the stored one, by
    // GUID bytes. Any thread; no allocation.
    bool isStoredTrackFx(MediaTrack* track) const noexcept;

private:
    // The guards first: the graph pass reads them with the indices above,
    // the texts only the message thread.
    GuidKey trackKey;
    GuidKey fxKey;
    juce::String trackGuidText;
    juce::String fxGuidText;
};

namespace destination_detail
{
inline double volumeToNormalized(double gain) noexcept
{
    return std::sqrt(std::clamp(gain / 4.0, 0.0, 1.0));
}

inline double normalizedToVolume(double v) noexcept
{
    const double clamped = std::clamp(v, 0.0, 1.0);
    return 4.0 * clamped * clamped;
}

inline double panToNormalized(double pan) noexcept
{
    return (pan + 1.0) * 0.5;
}

inline double normalizedToPan(double v) noexcept
{
    return 2.0 * v - 1.0;
}

// The object behind the indices is the stored one. An object that is not
// there (no GUID) never is, even for a destination set up while it was
// missing (empty text): REAPER is not asked about objects that do not exist.
inline bool isStored(const GuidKey& key, const GUID* current) noexcept
{
    return current != nullptr && key.matches(current);
}

inline bool isVolume(std::int32_t kind) noexcept
{
    return kind == DestinationKind::trackVolume || kind == DestinationKind::sendVolume;
}

// Volume and pan of the track (kinds 2, 3; only the one asked for) or of one
// of its sends (kinds 4, 5). False when REAPER gives none.
inline bool readVolumeAndPan(MediaTrack* track, std::int32_t kind, int sendIndex, double& volume,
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
} // namespace destination_detail

inline DestinationTarget ModulationDestination::locate(BlockLookups* block) const noexcept
{
    using destination_detail::isStored;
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

inline double ModulationDestination::readNormalized(const DestinationTarget& target,
                                                    double whenMoved) const noexcept
{
    using namespace destination_detail;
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
        {
            const auto get = ReaperApi::TrackFX_GetParamNormalized.get();
            return get != nullptr ? get(target.track, target.fx, target.param) : whenMoved;
        }
        const auto get = ReaperApi::TakeFX_GetParamNormalized.get();
        return get != nullptr ? get(target.take, target.fx, target.param) : whenMoved;
    }
    if (kind < DestinationKind::trackVolume || kind > DestinationKind::sendPan)
        return 0.0;

    double volume = 0.0;
    double pan = 0.0;
    if (!readVolumeAndPan(target.track, kind, target.send, volume, pan))
        return whenMoved;
    return isVolume(kind) ? volumeToNormalized(volume) : panToNormalized(pan);
}

inline bool ModulationDestination::writeNormalized(const DestinationTarget& target,
                                                   double v) noexcept
{
    using namespace destination_detail;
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
            if (const auto set = ReaperApi::TrackFX_SetParamNormalized.get())
                set(track, target.fx, target.param, v);
        }
        else if (const auto set = ReaperApi::TakeFX_SetParamNormalized.get())
            set(target.take, target.fx, target.param, v);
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

// The node's roles in the run-time graph.
namespace ModulationNodeType
{
enum : std::int32_t
{
    destination = 1, // a knob of "Params"
    macro = 2,
    modulator = 3 // an LFO or envelope
};
}

// Resets `destination` (kind = destKind, indices -2, GUID texts empty) and
// fills it from a state-tree node:
// - a knob (type 1): "Track", "FX", "Param" (absent: 0), "Item", "Take",
//   "Sendidx" (absent: -2); the GUID of the track there (master rule) and of
//   its track or take FX, or "None" when "FX" is negative;
// - a macro, LFO or envelope (types 2, 3): the track of its "Track"
//   property, else its slot's track ("TrackGUID" of the slot named by the
//   node's "selected_slot"), found by GUID among the project's tracks;
//   paramIndex 0.
void initDestination(ModulationDestination& destination, const juce::ValueTree& node,
                     std::int32_t destKind, std::int32_t type);

// The value a run-time node starts from: "BaseValue" for a knob, "Value"
// otherwise (absent: 0).
double initialNodeValue(const juce::ValueTree& node, std::int32_t type);
