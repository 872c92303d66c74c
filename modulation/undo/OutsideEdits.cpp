#include "modulation/undo/OutsideEdits.h"

#include <algorithm>

int OutsideEdits::undoable() const
{
    return undo != nullptr ? undo->getUndoDescriptions().size() : 0;
}

int OutsideEdits::redoable() const
{
    return undo != nullptr ? undo->getRedoDescriptions().size() : 0;
}

void OutsideEdits::followNewSteps()
{
    const int nowUndoable = undoable();
    const int nowRedoable = redoable();
    if (nowUndoable == seenUndoable && nowRedoable == seenRedoable)
        return;
    const bool shrank = nowUndoable < seenUndoable || nowUndoable + nowRedoable == 0;
    const int kept = shrank ? -1 : seenUndoable;
    edits.erase(std::remove_if(edits.begin(), edits.end(),
                               [kept](const Edit& edit) { return edit.place > kept; }),
                edits.end());
    seenUndoable = nowUndoable;
    seenRedoable = nowRedoable;
}

void OutsideEdits::note(const juce::ValueTree& tree, const juce::Identifier& property,
                        const juce::var& before, const juce::var& after)
{
    if (undo == nullptr || !tree.isValid() || before == after)
        return;
    followNewSteps();
    const int place = seenUndoable;
    for (auto& edit : edits)
        if (edit.place == place && edit.tree == tree && edit.property == property)
        {
            edit.value = after;
            return;
        }
    edits.push_back({tree, property, before, after, place});
}

void OutsideEdits::beforeUndoRedo()
{
    followNewSteps();
}

void OutsideEdits::afterUndoRedo()
{
    seenUndoable = undoable();
    seenRedoable = redoable();
    if (seenUndoable + seenRedoable == 0)
    {
        edits.clear();
        return;
    }
    for (auto& edit : edits)
        if (edit.place == seenUndoable && edit.tree[edit.property] == edit.replaced)
            edit.tree.setProperty(edit.property, edit.value, nullptr);
}

void OutsideEdits::knobLeft(const juce::String& id, double value)
{
    // A parameter out of reach when the knob left tells nothing of a move.
    if (value < 0.0)
        knobsLeft.erase(id);
    else
        knobsLeft[id] = value;
}

std::optional<double> OutsideEdits::movedWhileAway(const juce::String& id, double now)
{
    const auto left = knobsLeft.find(id);
    if (left == knobsLeft.end())
        return std::nullopt;
    const double was = left->second;
    knobsLeft.erase(left);
    if (now < 0.0 || now == was)
        return std::nullopt;
    return now;
}
