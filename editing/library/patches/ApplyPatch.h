#pragma once

// Loading patch text (see PatchCapture.h) into the graph at a drop point,
// for a paste of the node clipboard and for a stored patch. Message thread.

#include <juce_data_structures/juce_data_structures.h>

// Reads the patch, then:
// 1. REAPER, outside the graph's undo history: maps the patch's tracks onto
//    the project by `loadMode` ("on-track", "below-track", or anything else
//    for new tracks at the end; see planPatchTracks), inserting tracks and
//    adding the effects the knobs point at, and restores the recorded folder
//    depths and names;
// 2. the graph: adds the patch's nodes as one undo step "Import Patch"
//    (see importPatchNodes), the patch's top-left corner at the drop point
//    rounded down to the grid, or, when nodes are in the way, at the free
//    place nearest to it.
// Knobs whose effect could not be added are left out, and REAPER's console
// says so. Patch text that cannot be read is refused before anything
// changes: the result then fails with the reason, which the console also
// shows. The caller refreshes the page.
juce::Result applyPatch(juce::ValueTree root, const juce::String& patchText, int dropX, int dropY,
                        juce::UndoManager& undoManager, const juce::String& loadMode);
