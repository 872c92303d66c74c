#pragma once

// Loading a patch, second step: the patch's nodes join the graph as one
// undo step "Import Patch". Message thread.

#include "editing/library/patches/PatchTrackPlan.h"

#include <juce_data_structures/juce_data_structures.h>

// Where the patch lands: its nodes keep their layout, moved so that the
// patch's origin falls on the drop point (already on the grid).
struct PatchDrop
{
    double originX = 0.0;
    double originY = 0.0;
    juce::int64 x = 0;
    juce::int64 y = 0;
};

struct PatchImportResult
{
    // Effects whose knobs were left out because the effect was not added.
    std::vector<PatchFxRequest> missingEffects;
};

// Adds copies of the patch's nodes to the root's "Macros", "Params" and
// "Comments" in one new undo step "Import Patch":
// - every node a fresh id; macros, LFOs and envelopes the first free
//   "Macro"/"LFO" number, knobs their own type or, when taken, that type
//   followed by 2, 3, ..., comments their type or that type followed by 1,
//   2, ...; learned controllers ("MidiCC", "MidiChannel") are not taken;
// - link entries typed after an imported node follow its new type; all
//   entries of one link share one fresh "control-" id; entries standing
//   alone in the patch stay links without a source; an entry onto a node
//   outside the patch leaves out the offset the copied link kept in an
//   envelope's stage ("StageOffset"), which that stage holds for the
//   copied link alone;
// - knobs point at the tracks and effects `plan` mapped them to; knobs on
//   takes, and knobs on an effect that was not added, are left out, and
//   link entries toward them go (a link left without a target keeps one
//   "UnAssigned" entry), as do entries typed after a node that is neither
//   in the patch nor in the graph (a node made later with that type does
//   not become their target); an entry onto a node of the graph drives it;
// - nodes inside a comment box of the patch stay inside the copy of that
//   box; every other node is placed relative to the drop point, on the
//   grid (a knob copy without a position stays without one); then the
//   placed nodes and boxes move together, keeping their layout, to the free
//   place nearest to there (moveToNearestFreePlace).
// Containers the root lacks receive nothing.
PatchImportResult importPatchNodes(juce::ValueTree root, const juce::ValueTree& patch,
                                   const PatchDrop& drop, const PatchTrackPlan& plan,
                                   juce::UndoManager& undoManager);
