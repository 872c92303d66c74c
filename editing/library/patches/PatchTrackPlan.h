#pragma once

// Loading a patch, first step: which project tracks take the patch's knobs,
// the tracks and effects made for them, and the folder depths and names the
// patch recorded. All of it is REAPER work, outside the graph's undo
// history. Message thread.

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <utility>
#include <vector>

// What a knob copy points at, from its "Track", "FX" and "Item".
enum class PatchKnobKind
{
    takeFx,  // "Item" >= 0: an effect in a media item's take
    track,   // "FX" < 0: the track's volume, pan or a send
    trackFx, // a parameter of an effect on the track
};

PatchKnobKind patchKnobKind(const juce::ValueTree& knobCopy);

struct PatchFxRequest
{
    int track = 0;
    int fx = 0;
    juce::String name;
};

struct PatchTrackPlan
{
    // False when REAPER lacks a function the plan needs: nothing was made.
    bool ran = false;
    // Patch track index -> project track index.
    std::map<int, int> trackMap;
    // (patch track, patch FX index) -> index of the effect added for it.
    std::map<std::pair<int, int>, int> fxMap;
    // One per effect the knobs point at, in the order they first occur.
    std::vector<PatchFxRequest> fxRequests;
};

// Maps the patch's tracks onto the project by `loadMode` and REAPER's
// selected tracks, inserting the tracks needed, and adds one instance of
// each effect the knobs point at to its mapped track (its window hidden):
// - "on-track": the selected tracks in turn, then new tracks after the last
//   selected one;
// - "below-track": new tracks after the first selected track;
// - anything else, or nothing selected: new tracks at the end.
// A track the patch only uses for volume, pan or sends keeps its index
// (tracks are added at the end until it exists), unless that index lies
// more than 256 tracks past the project's end, when it is mapped like any
// other. Knobs on takes are left out.
PatchTrackPlan planPatchTracks(const juce::ValueTree& patch, const juce::String& loadMode);

// Gives the mapped tracks the folder depths that rebuild the recorded
// nesting (relative to the outermost recorded track), and the recorded name
// to each mapped track that has none.
void restorePatchTrackFolders(const juce::ValueTree& patch, const PatchTrackPlan& plan);
