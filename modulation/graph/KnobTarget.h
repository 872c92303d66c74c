#pragma once

// A knob keeps the identity of its target beside the indices that address
// it: the GUID text of its track ("TrackGUID") and, for an effect parameter,
// of its effect ("FXGUID"; a take effect's GUID is unique in the project, so
// it also names the item and take that hold it). Indices shift whenever
// tracks, items or effects are added, removed or moved; the identity does
// not. A knob that comes back into the graph (undo, redo, a state restore)
// is found by its identity first, and by its indices only when it has none.
//
// Message thread. Every write here is made without undo.

#include <juce_data_structures/juce_data_structures.h>

enum class KnobTargetIdentity
{
    absent,      // no identity stored (states saved before it was kept)
    found,       // the indices now lead to the stored track and effect
    namesNothing // no track, or no such effect, in the project
};

// Finds the knob's track and effect by its stored identity and writes the
// indices that lead to them now ("Track", "FX", and "Item" and "Take" of a
// take effect). Leaves the knob alone unless it is `found`.
KnobTargetIdentity resolveKnobTarget(juce::ValueTree knob);

// Stores the identity of what a knob was just resolved to; an empty track
// GUID text (the indices lead nowhere) keeps what was stored, and an effect
// GUID is stored only for an effect parameter.
void keepKnobTargetIdentity(juce::ValueTree knob, const juce::String& trackGuid,
                            const juce::String& fxGuid);

// Whether the knob's indices lead to what it was made on, for a knob whose
// identity names nothing here (a state or patch from another project): an
// effect there with the name the knob stored, read as the parameter capture
// reads it (a track's effect, the master track's among them, or a take's at
// the knob's item and take); for a track's volume, pan or send ("FX" -1),
// the track. False for anything else, and when REAPER cannot be asked.
bool indicesLeadToStoredName(const juce::ValueTree& knob);

// The plug-in inserted a track at `index`, moving every track from there one
// place down. A knob addressed by its indices alone (no identity stored, or
// one that names nothing here, as in a state saved in another project whose
// slot track is made anew) follows the tracks its indices named: its track
// index moves down with them. A knob its identity finds gets the indices
// that lead to its target now.
void followInsertedTrack(juce::ValueTree knob, int index);
