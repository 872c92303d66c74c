#include "UndoModel.h"

#include "TruthSupport.h"

#include "modulation/carriers/CarrierSliders.h"

#include <set>

namespace truth
{
namespace
{
// The lines of one text that the other lacks (as many times as they lack
// them), at most `most` of each, labelled with the part's name.
juce::String unmatchedLines(const juce::String& then, const juce::String& now,
                            const juce::String& part, int most)
{
    std::multiset<juce::String> thenLines, nowLines;
    for (const auto& line : linesOf(then))
        thenLines.insert(line);
    for (const auto& line : linesOf(now))
        nowLines.insert(line);
    juce::String report;
    const auto only = [&](const std::multiset<juce::String>& from,
                          std::multiset<juce::String> other, const char* label)
    {
        int shown = 0;
        for (const auto& line : from)
            if (const auto found = other.find(line); found != other.end())
                other.erase(found);
            else if (shown++ < most)
                report << label << part << " " << line.substring(0, 600) << "\n";
    };
    only(thenLines, nowLines, "then: ");
    only(nowLines, thenLines, "now:  ");
    return report;
}

constexpr int stageCount = 6;

// REAPER's side with the set-up of slot tracks made anew left out: the
// track's automation mode, its carriers' MIDI controller and channel sliders
// (the first two after the value slider), the controllers learned onto
// morphs and stages with their input sliders, and the automation lanes of their
// other sliders (the value slider's lane the instance keeps and gives the
// new carrier).
juce::String withoutSetUpMadeAnew(const juce::String& reaper, const std::set<juce::String>& slots)
{
    juce::StringArray lines;
    bool madeAnew = false;
    bool carrier = false;
    for (auto line : linesOf(reaper))
    {
        if (line.startsWith("    envelope "))
        {
            if (!(madeAnew && carrier) || line.startsWith("    envelope 0 "))
                lines.add(line);
            continue;
        }
        carrier = false;
        if (line.startsWith("track "))
        {
            madeAnew = false;
            for (const auto& slot : slots)
                madeAnew = madeAnew || line.contains("slot track of " + slot + " ");
            if (madeAnew)
            {
                const auto mode = line.fromFirstOccurrenceOf("I_AUTOMODE=", false, false)
                                      .upToFirstOccurrenceOf(" ", false, false);
                line = line.replace("I_AUTOMODE=" + mode, "I_AUTOMODE=?");
            }
        }
        else if (madeAnew && line.startsWith("  fx \"JS: ") && line.contains(" {carrier} "))
        {
            auto sliders = juce::StringArray::fromTokens(
                line.fromFirstOccurrenceOf(" {carrier} ", false, false), " ", "");
            for (int k = 1; k <= 2 && k < sliders.size(); ++k)
                sliders.set(k, "?");
            // A controller learned onto an LFO's morph or an envelope's
            // stage lives in the carrier alone, and the MIDI input slider
            // beside it follows it: one made anew has neither.
            if (sliders.size() == CarrierParam::lfoNoteGate + 1)
                for (const int k : {(int)CarrierParam::morphCc, (int)CarrierParam::morphMidiIn})
                    sliders.set(k, "?");
            if (sliders.size() == CarrierParam::envFirstStageValue + stageCount)
                for (int k = CarrierParam::envFirstStageCc; k < CarrierParam::envFirstStageValue;
                     ++k)
                    sliders.set(k, "?");
            line = line.upToFirstOccurrenceOf(" {carrier} ", true, false) +
                   sliders.joinIntoString(" ");
            carrier = true;
        }
        lines.add(line);
    }
    return lines.joinIntoString("\n");
}

// The slots whose track now is not the one a place's snapshot saw (made
// anew since, by this undo or redo or an earlier one); every slot when the
// place's tracks are unknown.
std::set<juce::String> slotsMadeAnewSince(const std::optional<juce::String>& then,
                                          const juce::String& now)
{
    std::set<juce::String> thenLines, slots;
    if (then.has_value())
        for (const auto& line : linesOf(*then))
            thenLines.insert(line);
    for (const auto& line : linesOf(now))
        if (!thenLines.contains(line))
            slots.insert(line.upToFirstOccurrenceOf(" ", false, false));
    return slots;
}
} // namespace

UndoModel::Known UndoModel::known(const Snapshot& snapshot)
{
    Known parts;
    for (const auto& [name, text] : snapshot)
        parts[name] = text;
    return parts;
}

void UndoModel::start(Snapshot now, Place place)
{
    history.assign((size_t)(place.undoable + place.redoable + 1), Known{});
    current = (size_t)place.undoable;
    history[current] = known(now);
}

void UndoModel::forgetChangedParts(size_t except, const Snapshot& now)
{
    std::set<juce::String> changed;
    for (const auto& [name, text] : now)
    {
        const auto& was = history[except][name];
        if (!was.has_value() || *was != text)
            changed.insert(name);
    }
    // The document is drawn from the tree, its nodes from their slot's when
    // that slot is shown: a tree changed out of view changes it later.
    if (changed.count("tree") != 0)
        changed.insert("document");
    forgetElsewhere(except, changed);
}

void UndoModel::forgetElsewhere(size_t except, const std::set<juce::String>& parts)
{
    for (const auto& name : parts)
        for (size_t i = 0; i < history.size(); ++i)
            if (i != except)
                history[i][name].reset();
}

juce::String UndoModel::after(Step step, Place before, Place place, Snapshot now,
                              const std::set<juce::String>& slotsMadeAnew,
                              const std::set<juce::String>& writtenWithoutUndo)
{
    // A history that lost step with the instance's list starts again.
    if (history.size() != (size_t)(before.undoable + before.redoable + 1) ||
        current != (size_t)before.undoable || step == Step::reopened)
    {
        start(std::move(now), place);
        return {};
    }
    juce::String report;
    if (step == Step::undoRedo)
    {
        // An undo that drops a knob whose target is gone clears the list:
        // the history starts again. One that makes new steps is wrong.
        const int was = before.undoable + before.redoable;
        const int is = place.undoable + place.redoable;
        if (is > was)
            report << "then: undo list of " << was << " steps\nnow:  undo list of " << is
                   << " steps\n";
        if (is != was)
        {
            start(std::move(now), place);
            return report;
        }
        current = (size_t)place.undoable;
        auto madeAnew = slotsMadeAnew;
        if (const auto tracks = now.find(slotTracksPart); tracks != now.end())
            madeAnew.merge(slotsMadeAnewSince(history[current][slotTracksPart], tracks->second));
        for (const auto& [name, nowText] : now)
        {
            const auto& held = history[current][name];
            if (!held.has_value() || name == slotTracksPart || writtenWithoutUndo.count(name) != 0)
                continue;
            ++comparisons;
            auto then = *held;
            auto text = nowText;
            if (name == "reaper" && !madeAnew.empty())
            {
                then = withoutSetUpMadeAnew(then, madeAnew);
                text = withoutSetUpMadeAnew(text, madeAnew);
            }
            // The document is one line: shown from where the two part.
            if (then != text)
                report << (name == "document"
                               ? differingLines(then, text, "then: document ", "now:  document ", 1)
                               : unmatchedLines(then, text, name, 4));
        }
        history[current] = known(now);
        forgetElsewhere(current, writtenWithoutUndo);
        return report;
    }

    const bool listChanged = !(place == before);
    // A MIDI message's step whose only undoable actions joined the newest
    // step (the page's echo of a curve) wrote its own changes without undo.
    const bool joinedNewest =
        place.undoable == before.undoable && place.redoable == before.redoable;
    if (!listChanged || (step == Step::midi && joinedNewest))
        forgetChangedParts(current, now);
    else if (place.redoable == 0 && place.undoable >= before.undoable)
    {
        // New steps (or more actions in the newest one) take the place of
        // the steps to redo.
        history.resize(current + 1);
        if (place.undoable == before.undoable)
            history[current] = known(now);
        else
        {
            history.resize((size_t)place.undoable, Known{});
            history.push_back(known(now));
        }
        current = (size_t)place.undoable;
    }
    else
        start(now, place); // the list was cleared or cut

    if (step == Step::reaperEdit || step == Step::patchLoad)
        for (size_t i = 0; i < history.size(); ++i)
            if (i != current)
                history[i]["reaper"].reset();
    history[current] = known(now);
    forgetElsewhere(current, writtenWithoutUndo);
    return report;
}
} // namespace truth
