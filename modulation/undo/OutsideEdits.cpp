#include "modulation/undo/OutsideEdits.h"

#include <algorithm>

namespace
{
// The edits attached to each undo manager (message thread only).
std::map<const juce::UndoManager*, OutsideEdits*>& attachedEdits()
{
    static std::map<const juce::UndoManager*, OutsideEdits*> edits;
    return edits;
}

void detach(const juce::UndoManager* undoManager, const OutsideEdits* edits)
{
    if (const auto found = attachedEdits().find(undoManager);
        found != attachedEdits().end() && found->second == edits)
        attachedEdits().erase(found);
}
} // namespace

OutsideEdits::~OutsideEdits()
{
    detach(undo, this);
}

void OutsideEdits::attach(juce::UndoManager& undoManager)
{
    detach(undo, this);
    undo = &undoManager;
    attachedEdits()[undo] = this;
}

void OutsideEdits::beginStep(juce::UndoManager& undoManager, const juce::String& name)
{
    if (const auto found = attachedEdits().find(&undoManager); found != attachedEdits().end())
    {
        // The step begun before, if it holds anything, is one of the list.
        found->second->followNewSteps(false);
        found->second->stepBegun = true;
    }
    undoManager.beginNewTransaction(name);
}

OutsideEdits::Look OutsideEdits::look() const
{
    return {undo->getNumberOfUnitsTakenUpByStoredCommands(),
            undo->getNumActionsInCurrentTransaction(), undo->canUndo(), undo->canRedo()};
}

void OutsideEdits::followNewSteps(bool midChange)
{
    if (undo == nullptr)
        return;
    // A transaction begun holds a step once it holds an action.
    const auto now = look();
    const bool begunStepMade = stepBegun && now.actionsInStep > 0;
    if (now == seen && !begunStepMade)
    {
        // Nothing stored since a change of children was told: inside the
        // change its action may be still to come; outside, it was made
        // without undo and no step holds it.
        if (!midChange)
            childrenChangedAt.reset();
        return;
    }
    const int nowUndoable = undo->getUndoDescriptions().size();
    seen = now;
    // A cleared list holds nothing; one that shrank with steps left to redo
    // was undone behind this list's back. Neither tells the places apart.
    if ((!now.canUndo && !now.canRedo) || (nowUndoable < seenUndoable && now.canRedo))
    {
        edits.clear();
        place = nowUndoable;
        // Undone behind this list's back, the places are lost: every step
        // still listed may change children.
        placesChangingChildren.clear();
        if (now.canUndo || now.canRedo)
            placesChangingChildren.insert(allPlaces);
        childrenChangedAt.reset();
    }
    else
    {
        // A full history keeps its count, or loses some when one large step
        // pushed out several of the oldest: either way the begun step took
        // the place after the last.
        const int made = std::max(nowUndoable - seenUndoable, begunStepMade ? 1 : 0);
        const auto kept = place;
        if (made > 0)
        {
            edits.erase(std::remove_if(edits.begin(), edits.end(),
                                       [kept](const Edit& edit) { return edit.place > kept; }),
                        edits.end());
            placesChangingChildren.erase(placesChangingChildren.upper_bound(kept),
                                         placesChangingChildren.end());
            place += made;
        }
        // A change of children told before holds the place it was to land
        // at, once a step stands there.
        if (childrenChangedAt && *childrenChangedAt <= place)
            placesChangingChildren.insert(*childrenChangedAt);
        childrenChangedAt.reset();
        // Places before the oldest step still listed are out of reach.
        const auto oldest = place - nowUndoable;
        edits.erase(std::remove_if(edits.begin(), edits.end(),
                                   [oldest](const Edit& edit) { return edit.place < oldest; }),
                    edits.end());
        placesChangingChildren.erase(placesChangingChildren.lower_bound(allPlaces + 1),
                                     placesChangingChildren.lower_bound(oldest + 1));
    }
    // Without an action in it the transaction is a new one: the next action
    // begins a step.
    stepBegun = now.actionsInStep == 0;
    seenUndoable = nowUndoable;
}

long long OutsideEdits::placeOfNextAction()
{
    if (undo == nullptr)
        return 0;
    // Asked by the tree's listener too, while the change it tells of is made.
    followNewSteps(true);
    return undo->getNumActionsInCurrentTransaction() == 0 ? place + 1 : place;
}

bool OutsideEdits::joinsStepAt(long long wanted)
{
    if (undo == nullptr)
        return false;
    followNewSteps(true);
    return place == wanted && undo->getNumActionsInCurrentTransaction() > 0;
}

void OutsideEdits::note(const juce::ValueTree& tree, const juce::Identifier& property,
                        const juce::var& before, const juce::var& after)
{
    if (undo == nullptr || !tree.isValid() || before == after)
        return;
    followNewSteps(true);
    for (auto& edit : edits)
        if (edit.place == place && edit.tree == tree && edit.property == property)
        {
            // The step went on since REAPER's last edit (a drag in the page
            // moved on): this edit replaces the step's newer value, the one a
            // redo gives back.
            if (before != edit.value)
                edit.replaced = before;
            edit.value = after;
            return;
        }
    edits.push_back({tree, property, before, after, place});
}

void OutsideEdits::beforeUndoRedo()
{
    followNewSteps(false);
}

void OutsideEdits::afterUndoRedo()
{
    if (undo == nullptr)
        return;
    const int nowUndoable = undo->getUndoDescriptions().size();
    seen = look();
    // The manager begins a transaction after each undo or redo it made (one
    // with nothing to undo or redo leaves the step open as it was).
    stepBegun = seen.actionsInStep == 0;
    childrenChangedAt.reset();
    if (!seen.canUndo && !seen.canRedo)
    {
        edits.clear();
        placesChangingChildren.clear();
        place = 0;
    }
    else
        place += nowUndoable - seenUndoable; // one back for an undo, one on for a redo
    seenUndoable = nowUndoable;
    if (edits.empty())
        return;
    for (auto& edit : edits)
        if (edit.place == place && edit.tree[edit.property] == edit.replaced)
            edit.tree.setProperty(edit.property, edit.value, nullptr);
}

void OutsideEdits::noteChildrenChanged()
{
    if (undo == nullptr)
        return;
    // The steps made before the change are counted first: its action, when
    // it has one, is stored after it is told, at the place of the next
    // action as it stands now.
    followNewSteps(true);
    childrenChangedAt = undo->getNumActionsInCurrentTransaction() == 0 ? place + 1 : place;
}

bool OutsideEdits::holdsStepChangingChildren()
{
    if (undo == nullptr)
        return true;
    followNewSteps(false);
    if (!undo->canUndo() && !undo->canRedo())
        return false;
    return !placesChangingChildren.empty();
}

void OutsideEdits::knobLeft(const juce::String& id, double value)
{
    // A parameter out of reach when the knob left tells nothing of a move.
    if (value < 0.0)
        knobsLeft.erase(id);
    else
        knobsLeft[id] = value;
}

bool OutsideEdits::movedSinceLeft(const juce::String& id, double now) const
{
    const auto left = knobsLeft.find(id);
    return left != knobsLeft.end() && now >= 0.0 && now != left->second;
}

std::optional<double> OutsideEdits::movedWhileAway(const juce::String& id, double now)
{
    const bool moved = movedSinceLeft(id, now);
    knobsLeft.erase(id);
    return moved ? std::optional<double>(now) : std::nullopt;
}
