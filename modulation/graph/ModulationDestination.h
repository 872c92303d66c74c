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

#include "modulation/graph/GuidKey.h"
#include "modulation/realtime/RelaxedAtomic.h"
#include "reaper/ReaperTypes.h"

#include <juce_data_structures/juce_data_structures.h>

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

class BlockLookups;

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
    // REAPER gave earlier in the same audio block.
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
    juce::String trackGuidText;
    juce::String fxGuidText;
    GuidKey trackKey;
    GuidKey fxKey;
};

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
