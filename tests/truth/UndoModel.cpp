#include "UndoModel.h"

#include "TruthSupport.h"

#include "modulation/carriers/CarrierSliders.h"

#include <algorithm>
#include <set>

namespace truth
{
namespace
{
// The lines of one text that the other lacks (as many times as they lack
// them; a line alike but for numbers within the tolerance, sameWithin, is
// not lacking), at most `most` of each, labelled with the part's name.
juce::String unmatchedLines(const juce::String& then, const juce::String& now,
                            const juce::String& part, int most)
{
    std::multiset<juce::String> thenLines, nowLines;
    for (const auto& line : linesOf(then))
        thenLines.insert(line);
    for (const auto& line : linesOf(now))
        nowLines.insert(line);
    // The lines alike as written first, then those alike within the tolerance.
    for (auto line = thenLines.begin(); line != thenLines.end();)
        if (const auto found = nowLines.find(*line); found != nowLines.end())
        {
            nowLines.erase(found);
            line = thenLines.erase(line);
        }
        else
            ++line;
    for (auto line = thenLines.begin(); line != thenLines.end();)
        if (const auto found =
                std::find_if(nowLines.begin(), nowLines.end(),
                             [&](const juce::String& other) { return sameWithin(*line, other); });
            found != nowLines.end())
        {
            nowLines.erase(found);
            line = thenLines.erase(line);
        }
        else
            ++line;
    juce::String report;
    const auto only = [&](const std::multiset<juce::String>& from, const char* label)
    {
        int shown = 0;
        for (const auto& line : from)
            if (shown++ < most)
                report << label << part << " " << line.substring(0, 600) << "\n";
    };
    only(thenLines, "then: ");
    only(nowLines, "now:  ");
    return report;
}

constexpr int stageCount = 6;

// REAPER's side with the set-up of slot tracks made anew left out: the
// track's automation mode, its carriers' MIDI controller and channel sliders
// (the first two after the value slider), the controllers learned onto
// morphs and stages with their input sliders, and the automation lanes of their
// other sliders (the value slider's lane the instance keeps and gives the
// new carrier). Of a carrier made anew on a track that stays (by its node's
// symbol), the same but for the track's automation mode.
juce::String withoutSetUpMadeAnew(const juce::String& reaper, const std::set<juce::String>& slots,
                                  const std::set<juce::String>& carriers)
{
    juce::StringArray lines;
    bool madeAnew = false;
    bool carrierMadeAnew = false;
    for (auto line : linesOf(reaper))
    {
        if (line.startsWith("    envelope "))
        {
            if (!carrierMadeAnew || line.startsWith("    envelope 0 "))
                lines.add(line);
            continue;
        }
        carrierMadeAnew = false;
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
        else if (line.startsWith("  fx \"JS: ") && line.contains(" {carrier"))
        {
            const auto name = line.fromFirstOccurrenceOf(" {carrier", true, false)
                                  .upToFirstOccurrenceOf("} ", true, false);
            for (const auto& node : carriers)
                carrierMadeAnew = carrierMadeAnew || name == " {carrier of " + node + "} ";
            if (madeAnew || carrierMadeAnew)
            {
                auto sliders = juce::StringArray::fromTokens(
                    line.fromFirstOccurrenceOf(name, false, false), " ", "");
                for (int k = 1; k <= 2 && k < sliders.size(); ++k)
                    sliders.set(k, "?");
                // A controller learned onto an LFO's morph or an envelope's
                // stage lives in the carrier alone, and the MIDI input slider
                // beside it follows it: one made anew has neither.
                if (sliders.size() == CarrierParam::lfoNoteGate + 1)
                    for (const int k : {(int)CarrierParam::morphCc, (int)CarrierParam::morphMidiIn})
                        sliders.set(k, "?");
                if (sliders.size() == CarrierParam::envFirstStageValue + stageCount)
                    for (int k = CarrierParam::envFirstStageCc;
                         k < CarrierParam::envFirstStageValue; ++k)
                        sliders.set(k, "?");
                line = line.upToFirstOccurrenceOf(name, true, false) + sliders.joinIntoString(" ");
                carrierMadeAnew = true;
            }
        }
        lines.add(line);
    }
    return lines.joinIntoString("\n");
}

// The names (slots or nodes) whose track or carrier now is not the one a
// place's snapshot saw (made anew since, by this undo or redo or an earlier
// one); every one when the place's part is unknown.
std::set<juce::String> madeAnewSince(const std::optional<juce::String>& then,
                                     const juce::String& now)
{
    std::set<juce::String> thenLines, names;
    if (then.has_value())
        for (const auto& line : linesOf(*then))
            thenLines.insert(line);
    for (const auto& line : linesOf(now))
        if (!thenLines.contains(line))
            names.insert(line.upToFirstOccurrenceOf(" ", false, false));
    return names;
}

// The parts drawn from a part: from the tree the document (its nodes from
// their slot's when that slot is shown, so a tree changed out of view
// changes it later) and the running modulators (a rate from the tree's
// setting, which a link may clamp at the top: the setting moves, the rate
// stays). A part forgotten at a place takes them with it: what they held
// there came from what is no longer known.
std::set<juce::String> withDerived(std::set<juce::String> parts)
{
    if (parts.count("tree") != 0)
        parts.insert({"document", "modulator"});
    return parts;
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

std::set<juce::String> UndoModel::changedParts(size_t place, const Snapshot& now)
{
    std::set<juce::String> changed;
    for (const auto& [name, text] : now)
    {
        const auto& was = history[place][name];
        if (!was.has_value() || *was != text)
            changed.insert(name);
    }
    return changed;
}

void UndoModel::forgetChangedParts(size_t except, const Snapshot& now)
{
    forgetElsewhere(except, changedParts(except, now));
}

std::set<juce::String> UndoModel::effectsMoved(const std::optional<juce::String>& then,
                                               const Snapshot& now)
{
    std::set<juce::String> moved;
    const auto reaper = now.find("reaper");
    if (reaper == now.end())
        return moved;
    std::multiset<juce::String> thenLines;
    if (then.has_value())
        for (const auto& line : linesOf(*then))
            thenLines.insert(line);
    for (const auto& line : linesOf(reaper->second))
        if (const auto found = thenLines.find(line); found != thenLines.end())
            thenLines.erase(found);
        else if (line.trimStart().startsWith("fx "))
            moved.insert(line.fromFirstOccurrenceOf("{", true, false)
                             .upToFirstOccurrenceOf("}", true, false));
    return moved;
}

void UndoModel::forgetKnobsOnEffectsMoved(size_t except, const Snapshot&)
{
    for (size_t i = 0; i < history.size(); ++i)
    {
        if (i == except)
            continue;
        const auto& targets = history[i]["target"];
        bool onMoved = !targets.has_value();
        for (const auto& guid : effectsMovedByReaper)
            onMoved = onMoved || targets->contains(guid);
        if (onMoved)
            for (const auto& name : withDerived({"tree", "target"}))
                history[i][name].reset();
    }
    effectsMovedByReaper.clear();
}

void UndoModel::forgetElsewhere(size_t except, const std::set<juce::String>& parts)
{
    for (const auto& name : withDerived(parts))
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
            madeAnew.merge(madeAnewSince(history[current][slotTracksPart], tracks->second));
        std::set<juce::String> carriersMadeAnew;
        if (const auto carriers = now.find(carriersPart); carriers != now.end())
            carriersMadeAnew = madeAnewSince(history[current][carriersPart], carriers->second);
        for (const auto& [name, nowText] : now)
        {
            const auto& held = history[current][name];
            if (!held.has_value() || name == slotTracksPart || name == carriersPart ||
                writtenWithoutUndo.count(name) != 0)
                continue;
            ++comparisons;
            auto then = *held;
            auto text = nowText;
            if (name == "reaper" && !(madeAnew.empty() && carriersMadeAnew.empty()))
            {
                then = withoutSetUpMadeAnew(then, madeAnew, carriersMadeAnew);
                text = withoutSetUpMadeAnew(text, madeAnew, carriersMadeAnew);
            }
            // The document is one line: shown from where the two part.
            if (!sameWithin(then, text))
                report << (name == "document"
                               ? differingLines(then, text, "then: document ", "now:  document ", 1)
                               : unmatchedLines(then, text, name, 4));
        }
        history[current] = known(now);
        forgetElsewhere(current, writtenWithoutUndo);
        return report;
    }

    // A value typed into a field that changed the tree is one undo step of
    // its own, as a drag is: it joins no step, and makes no more than one.
    if (step == Step::typedValue)
    {
        const auto& was = history[current]["tree"];
        const auto tree = now.find("tree");
        const bool changed = was.has_value() && tree != now.end() && *was != tree->second;
        if (changed && (place.undoable != before.undoable + 1 || place.redoable != 0))
            report << "then: the typed value one undo step of its own\nnow:  "
                   << place.undoable - before.undoable << " steps more, " << place.redoable
                   << " to redo\n";
    }

    if (step == Step::reaperEdit)
        effectsMovedByReaper = effectsMoved(history[current]["reaper"], now);
    const bool listChanged = !(place == before);
    // What a REAPER edit changes in the instance (a knob following its
    // parameter) is written without undo, also where the list grew during it
    // (another write of the step joined the open one). So is what a MIDI
    // message's step wrote whose only undoable actions joined the newest step.
    const bool joinedNewest =
        place.undoable == before.undoable && place.redoable == before.redoable;
    const bool midi = step == Step::midi || step == Step::midiFollowed;
    if (!listChanged || step == Step::reaperEdit || (midi && joinedNewest))
        forgetChangedParts(current, now);
    // A learn's step beside which the message moved what already follows
    // that controller: those moves are unknown at the places before it too
    // (its undo takes back the learn alone).
    const auto movedBeside = step == Step::midiFollowed && listChanged && !joinedNewest
                                 ? changedParts(current, now)
                                 : std::set<juce::String>{};
    if (listChanged && place.redoable == 0 && place.undoable >= before.undoable)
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
    else if (listChanged)
        start(now, place); // the list was cleared or cut

    if (step == Step::reaperEdit)
        forgetKnobsOnEffectsMoved(current, now);
    if (step == Step::reaperEdit || step == Step::patchLoad)
        for (size_t i = 0; i < history.size(); ++i)
            if (i != current)
                history[i]["reaper"].reset();
    history[current] = known(now);
    forgetElsewhere(current, writtenWithoutUndo);
    forgetElsewhere(current, movedBeside);
    return report;
}
} // namespace truth
