#pragma once

// What the user had before each gesture, kept as the instance's undo history
// is kept, so that an undo can be held to the snapshot from before the
// gesture it undoes and a redo to the one after it.
//
// A snapshot is a set of named parts ("target", "modulator", "tree",
// "document", "reaper"), each a text of lines. The history holds one
// snapshot for each place in the instance's undo list: index n is what the
// user had after the n-th step that is still undoable. A part is unknown
// where nothing says what it held there:
// - a change that made no undo step (the instance writes some things
//   without undo, the user moves a carrier in REAPER) leaves the other
//   places' snapshots of the parts it changed unknown: an undo there keeps
//   the change or not, depending on what it touches; a change of the tree
//   also leaves what is drawn from it unknown there: the document, which
//   shows it once the node's slot is shown, and the running modulators,
//   whose rate a link may hold at its top while the setting under it moved;
// - what a MIDI message moves (a learned macro's value, a stage, a rate, a
//   note range, a controller learned onto a stage or a morph) is written
//   without undo, also in a step where the page's echo of an envelope's
//   curve joins the newest undo step (that echo is no change a user sees):
//   only a macro's learn makes a step of its own, and what the same message
//   moved beside it (a macro that already follows that controller) is
//   unknown at the places before the learn's step too;
// - REAPER's own edits (tracks and effects inserted, deleted or moved) are
//   not the instance's to undo, so the "reaper" part of every other place
//   becomes unknown; so do the tree, the targets and the document of the
//   places that hold a knob on an effect whose parameters REAPER moved (a
//   knob an undo or redo brings back takes its parameter's value as its
//   base); so do the tracks and effects a patch load (a paste
//   among them) makes for its knobs: its undo takes back the nodes only.
// - a slot track an undo or redo makes anew (the step that took it away
//   undone, or redone) is made from the instance's tree: its automation mode
//   is its slot's, its carriers' MIDI controller and channel sliders are
//   their nodes', they have no controller learned onto a morph or a stage
//   (the carrier alone held it) and no automation lanes but the value
//   slider's, which the instance keeps for them. What REAPER's
//   own edits set or recorded there on the track that went is not held,
//   also where the track went and came back before the undo or redo that
//   reaches a place held since (several undos in a row: the snapshot of a
//   place passed over still shows the track that went).
// - a carrier an undo or redo makes anew on a track that stays (its node's
//   delete undone, or its add redone) is made from the tree alike: its MIDI
//   controller and channel sliders are its node's, it has no controller
//   learned onto a morph or a stage (the carrier that went alone held it)
//   and no automation lanes but the value slider's. Lanes on its other
//   sliders are REAPER's, recorded on the carrier that went.
// - a lane REAPER records itself on a carrier (a write while the transport
//   plays in touch, write or latch mode makes one where none was) is
//   REAPER's, outside the undo history: the snapshots leave it out, and the
//   page's lane shown for a node where such a value slider's lane alone
//   shows it. The instance keeps such a value lane across its node's delete
//   and gives it back, still REAPER's; a lane the instance asks for (the
//   page shows it) is compared.
// An undo or redo after which the list holds fewer steps (the instance
// clears it when an undo drops a knob whose target is gone) starts the
// history again; one after which it holds more is reported.

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace truth
{
using Snapshot = std::map<juce::String, juce::String>;

class UndoModel
{
public:
    // Where the instance's undo list stood: steps to undo, steps to redo and
    // the units its stored actions take.
    struct Place
    {
        int undoable = 0;
        int redoable = 0;
        int units = 0;
        bool operator==(const Place&) const = default;
    };

    // How the step came about.
    enum class Step
    {
        gesture,      // anything the user does on the page
        typedValue,   // a value typed: one step of its own when it changes the tree
        midi,         // a MIDI message from a device: only a macro's learn makes a step
        midiFollowed, // one that also moved what already follows it (without undo)
        undoRedo,     // one or several undos and redos
        reaperEdit,   // REAPER's own edit of tracks and effects
        patchLoad,    // a gesture that also makes tracks and effects, kept by its undo
        reopened      // a new instance restored from the saved state
    };

    // The part of a snapshot naming each slot's track, a line "@slot0
    // GUID" each: not compared, it tells which tracks went since a place's
    // snapshot was taken.
    static constexpr const char* slotTracksPart = "slot tracks";
    // Likewise the part naming each node's carrier effect, a line "@lfo0
    // GUID" each (the "reaper" part names it "{carrier of @lfo0}"): it tells
    // which carriers were made anew since.
    static constexpr const char* carriersPart = "carriers";

    // The first snapshot, with an empty undo list.
    void start(Snapshot now, Place place);

    // After each step: the places before and after it and what the user
    // has now; for an undo or redo, the slots (as the snapshots name them,
    // "@slot0") whose tracks it made anew; the parts the instance also wrote
    // without undo during the step (a mapped link's range widening to what
    // its knob's target takes, a controller learned onto an envelope's stage
    // or an LFO's morph into its carrier): not held after an undo or redo,
    // unknown at the other places since, also where the step's other writes
    // joined the newest undo step. Empty when it agrees with what the history
    // says; otherwise the lines that differ. `comparisons` counts parts held
    // to a snapshot.
    juce::String after(Step step, Place before, Place place, Snapshot now,
                       const std::set<juce::String>& slotsMadeAnew = {},
                       const std::set<juce::String>& writtenWithoutUndo = {});

    int comparisons = 0;

private:
    using Known = std::map<juce::String, std::optional<juce::String>>;
    static Known known(const Snapshot& snapshot);
    std::set<juce::String> changedParts(size_t place, const Snapshot& now);
    void forgetChangedParts(size_t except, const Snapshot& now);
    void forgetElsewhere(size_t except, const std::set<juce::String>& parts);
    // The effects (their GUIDs) whose line in the "reaper" part differs from
    // what the place held; a REAPER edit of them leaves a knob on them at the
    // other places unknown: one an undo or redo brings back takes the value
    // REAPER gave its parameter meanwhile as its base.
    static std::set<juce::String> effectsMoved(const std::optional<juce::String>& then,
                                               const Snapshot& now);
    void forgetKnobsOnEffectsMoved(size_t except, const Snapshot& now);
    std::set<juce::String> effectsMovedByReaper;

    std::vector<Known> history;
    size_t current = 0;
};
} // namespace truth
