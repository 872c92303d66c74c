#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

// Values REAPER set in the tree without undo (a knob's base following its
// parameter, a carrier's slider moved there or by the controller learned
// onto it: a macro's value, an envelope's stage, an LFO's rate or morph). They are not the
// instance's to undo: each is kept with the place of the undo list where it was made, and an undo
// or redo that reaches that place again puts it back over the value its step gives back. Leaving
// the place gives back what the step had (the value before the step, by an undo).
//
// A place is a count of the steps the instance made, kept here: the undo
// manager's own count stays the same once its history is full, where each
// new step drops the oldest (and falls when a large one drops several). Steps are begun through
// beginStep, which tells the edits of the undo manager they are attached to; a step begun directly
// on the manager is still counted while the history has room.
class OutsideEdits
{
public:
    OutsideEdits() = default;
    ~OutsideEdits();
    OutsideEdits(const OutsideEdits&) = delete;
    OutsideEdits& operator=(const OutsideEdits&) = delete;

    void attach(juce::UndoManager& undoManager);

    // Begins a new undo transaction on `undoManager`, counted as a step by
    // the edits attached to it, if any.
    static void beginStep(juce::UndoManager& undoManager, const juce::String& name = {});

    // The place the next recorded action lands at: the step in progress, or
    // the one after it when a step has been begun and holds nothing yet.
    long long placeOfNextAction();
    // True when an action recorded now joins the step at `place`: the list
    // stands there and no step has been begun since.
    bool joinsStepAt(long long place);

    // REAPER changed `property` of `tree` from `before` to `after`.
    void note(const juce::ValueTree& tree, const juce::Identifier& property,
              const juce::var& before, const juce::var& after);

    // Before an undo or redo, and after it: the edits kept for the place it
    // reached go back in where the step gave back the value they replaced.
    void beforeUndoRedo();
    void afterUndoRedo();

    // A knob that left the graph left its parameter at `value`. When an undo
    // or redo brings it back and REAPER moved the parameter meanwhile, the
    // knob takes REAPER's value as its base rather than writing its own over
    // it: `movedWhileAway` answers that value, once.
    void knobLeft(const juce::String& id, double value);
    std::optional<double> movedWhileAway(const juce::String& id, double now);
    // The same question, asked of a knob that came back and went again
    // before the graph gave it a node: true when REAPER moved its parameter
    // from where the knob left it, which stays as it was.
    bool movedSinceLeft(const juce::String& id, double now) const;

    // Steps that add, remove or move children where knobs and link entries
    // live name them by their places; a step that sets a property holds the
    // node itself. Told of each such change made outside undo and redo as
    // the tree tells of it, the list knows whether a step of its, to undo or
    // to redo, is one of those. The tree tells of a change made with undo
    // before the undo manager stores its action, so the change takes the
    // place the next action lands at when it is told, and counts once the
    // list holds more than it held then, whatever else is asked meanwhile.
    // When the list is found as it was at the next step begun, undo, redo or
    // holdsStepChangingChildren, the change was made without undo: no step
    // counts for it.
    void noteChildrenChanged();
    bool holdsStepChangingChildren();

private:
    struct Edit
    {
        juce::ValueTree tree;
        juce::Identifier property;
        juce::var replaced; // what the tree held at the place before REAPER's edit
                            // (its first, or the first since the step went on)
        juce::var value;    // what REAPER set last
        long long place = 0;
    };

    // What changes in the manager with any step or undo, read without
    // building its lists of step names.
    struct Look
    {
        int units = 0;
        int actionsInStep = 0;
        bool canUndo = false, canRedo = false;
        bool operator==(const Look&) const = default;
    };
    Look look() const;

    // Steps made since the list was last seen take the places past the one
    // it stood at: edits kept for those places go, and so do those kept for
    // places the list's oldest steps took with them as a full history
    // dropped them. A cleared list, or one undone without this list being
    // told, drops every edit. `midChange` says the caller may be inside a
    // change being made (the tree's listener): a change of children told
    // and not stored yet stays to be counted.
    void followNewSteps(bool midChange);

    juce::UndoManager* undo = nullptr;
    std::vector<Edit> edits;
    std::map<juce::String, double> knobsLeft;
    // The places of steps that change children; allPlaces stands for every
    // step listed, once their places are lost.
    static constexpr long long allPlaces = std::numeric_limits<long long>::min();
    std::set<long long> placesChangingChildren;
    std::optional<long long> childrenChangedAt; // told, not yet seen stored
    long long place = 0;                        // the steps the instance made, less those undone
    bool stepBegun = true;                      // the next action begins a step
    Look seen;
    int seenUndoable = 0;
};
