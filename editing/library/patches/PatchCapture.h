#pragma once

// Patches: a copy of chosen graph nodes with the tracks their knobs point at,
// as XML text (the patch text). The tree of a patch:
//
//   Patch originX originY              top-left corner of the chosen nodes
//     PatchMacros                      copies of "Macros" children
//     PatchParams                      copies of knobs
//     PatchTracks                      only when a knob is on a track's FX,
//       TrackInfo origIndex nestLevel trackName    volume, pan or sends
//     PatchComments                    copies of comment boxes
//
// Each copy is the node with all its descendants, its type recorded in
// "_originalTag" and its "selected_slot" removed (for "Macros" children also
// from their link entries and "Props"). Message thread.

#include <juce_data_structures/juce_data_structures.h>

// The patch text of the nodes `ids` name among the children of the root's
// "Macros", "Params" and "Comments"; a comment's id also takes the nodes in
// that box (and their link entries' ids). Reads the project's tracks for
// the track records when REAPER's track functions are bound. Changes
// nothing; ids that name nothing are ignored.
juce::String capturePatch(const juce::ValueTree& root, const juce::StringArray& ids);

// Appends to `ids` the id of every child of `tree` ("Macros" or "Params")
// inside the box `commentId`, each followed by its own children's non-empty
// ids, skipping ids already listed.
void collectCommentMembers(juce::StringArray& ids, const juce::String& commentId,
                           const juce::ValueTree& tree);
