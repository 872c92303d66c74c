#pragma once

// The native record of one carrier: the JSFX effect on a slot track that
// represents a macro, LFO or envelope node. It finds its effect again by the
// GUIDs of the slot track and of the effect, and keeps the last values the
// native side exchanged with the carrier's sliders.
//
// Deleting a record removes its effect from the track, unless `keepFx` (the
// instance goes away and leaves its carriers in the project) or `stale`
// (the track or effect is already gone) is set. The carrier file stays.
//
// Message thread only; the audio thread never touches carriers.

#include "modulation/graph/GuidKey.h"
#include "reaper/ReaperTypes.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

// Where a carrier's effect is now. `track` and `fxIndex` mean nothing unless
// `found`.
struct CarrierLocation
{
    MediaTrack* track = nullptr;
    int fxIndex = -1;
    bool found = false;
};

class ParamLinkJSFX
{
public:
    // Stage values (Delay, Attack, Hold, Decay, Sustain, Release) of a new
    // envelope.
    static constexpr std::array<double, 6> defaultStageValues{0.0, 0.15, 0.15, 0.25, 0.6, 0.45};

    ParamLinkJSFX(juce::String trackGuid, juce::String nodeId, juce::String fxGuid,
                  juce::String filePath, bool isLfo);
    ~ParamLinkJSFX();
    ParamLinkJSFX(const ParamLinkJSFX&) = delete;
    ParamLinkJSFX& operator=(const ParamLinkJSFX&) = delete;

    // The slot track (first project track, master excluded, with trackGuid)
    // and the index of the first effect there with fxGuid. Where it was
    // found last is tried first: the track now at that index, and the effect
    // at that index on it, are taken when their GUID bytes are the ones
    // looked for; otherwise the project is searched again.
    CarrierLocation resolve() const;

    juce::ValueTree node;  // the macro, LFO or envelope node
    juce::ValueTree props; // its "Props" child (LFOs and envelopes)
    juce::String trackGuid;
    juce::String nodeId;
    juce::String fxGuid;
    juce::String filePath;
    bool keepFx = false;
    bool stale = false;
    bool isLfo = false;
    bool isEnv = false;
    bool touched = false;                    // a value gesture on the node runs in the page
    bool latched = false;                    // automation latch state of the value slider
    bool rateBroughtBack = false;            // an undo, redo or preset load set the free rate
    bool stagesBroughtBack = false;          // an undo, redo, preset load or unlink set them
    double lastValue = 0.0;                  // value slider (parameter 0)
    double lastMidiInput = 0.0;              // "MIDI Input" (parameter 3)
    std::array<double, 6> lastStageMidiIn{}; // envelope "MIDI In" sliders
    std::array<double, 6> stageValues = defaultStageValues;
    double lastMorphMidiIn = 0.0; // LFO "Morph MIDI In" (parameter 5)
    double lastMorph = 0.0;       // LFO "Morph" (parameter 6)

private:
    CarrierLocation foundAgain() const;
    CarrierLocation search() const;

    // Where resolve() last found the effect, and the GUID texts and bytes
    // it was looking for then.
    struct LastFound
    {
        int trackIndex = -1;
        int fxIndex = -1;
        juce::String trackGuid, fxGuid;
        GuidKey trackKey, fxKey;
    };
    mutable LastFound lastFound;
};

// The Extension's carriers; removing a record deletes it.
using CarrierList = juce::OwnedArray<ParamLinkJSFX>;

// The first carrier of the node, or null.
ParamLinkJSFX* findCarrier(const CarrierList& carriers, const juce::String& nodeId);
