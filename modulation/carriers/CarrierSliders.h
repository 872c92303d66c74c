#pragma once

// Writing a carrier's sliders. A slider is REAPER parameter (slider number
// - 1) of the carrier's effect.
//
// Set-up sliders (controllers, channels, notes, stage values) take their
// own values through TrackFX_SetParam inside the automation-mode bracket:
// the track's automation mode is read, set to 0 (trim/read) for the writes
// and put back afterwards, so no automation is recorded for them. The value
// slider (parameter 0) is written normalised and closed with an end of edit.

#include "modulation/carriers/ParamLinkJSFX.h"

// Parameter indices of the carrier templates.
namespace CarrierParam
{
enum : int
{
    value = 0, // macro "Value", LFO and envelope "Free Rate"
    midiCc = 1,
    midiChannel = 2,
    midiInput = 3,
    // LFO
    morphCc = 4,
    morphMidiIn = 5,
    morph = 6,
    lfoNoteLow = 7,
    lfoNoteHigh = 8,
    lfoNoteGate = 9,
    // envelope
    envNoteLow = 4,
    envNoteHigh = 5,
    envNoteGate = 6,
    envFirstStageCc = 7,     // stage k: 7 + 2k
    envFirstStageMidiIn = 8, // stage k: 8 + 2k
    envFirstStageValue = 19  // stage k: 19 + k
};
}

// Sets the track's automation mode to 0 for its lifetime and restores the
// mode it found. Does nothing for a null track or while REAPER's two
// automation-mode functions are not both bound.
class TrimAutomationScope
{
public:
    explicit TrimAutomationScope(MediaTrack* track);
    ~TrimAutomationScope();
    TrimAutomationScope(const TrimAutomationScope&) = delete;
    TrimAutomationScope& operator=(const TrimAutomationScope&) = delete;

private:
    MediaTrack* track = nullptr;
    int previousMode = 0;
};

// TrackFX_SetParam of a found carrier; call inside a TrimAutomationScope.
void setCarrierSlider(const CarrierLocation& at, int param, double value);

// The value slider: `value` through TrackFX_SetParamNormalized, then
// TrackFX_EndParamEdit.
void setCarrierValueSlider(const CarrierLocation& at, double value);

// Writes the trigger note range to an LFO or envelope carrier: resolves it,
// and inside the bracket writes low and high to "Note Low" and "Note High"
// (parameters 4 and 5 of an envelope, 7 and 8 of an LFO). Nothing when the
// carrier does not resolve.
void writeCarrierNoteRange(const ParamLinkJSFX& carrier, int low, int high);

// The first carrier with this node id that is an LFO or envelope carrier
// gets the note range; nothing when there is none or it does not resolve.
void setJsfxNoteRange(const CarrierList& carriers, const juce::String& nodeId, int low, int high);

// Writes the morph controller (-1, 0..127 or 128) to "Morph CC" (parameter
// 4) inside the bracket. For LFO carriers; nothing when it does not resolve.
void setJsfxMorphCC(const ParamLinkJSFX& carrier, int controller);
