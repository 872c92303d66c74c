#include "modulation/realtime/GraphPassEvaluation.h"

#include "modulation/realtime/BlockLookups.h"
#include "modulation/realtime/ModulatorState.h"
#include "modulation/ParamLinkManager.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/shared/ChangeThreshold.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double writeThreshold = 0.0001;     // a total that moves less is not written
constexpr double midiChangeThreshold = 0.001; // a carrier MIDI input that moves more is new
constexpr int carrierMidiInputParameter = 3;

// What readNormalized answers for a carrier that is not where its node
// expects it: no normalised value is negative.
constexpr double carrierMoved = -2.0;

// What a knob's read back answers when the write did not reach the
// destination: no normalised value is negative, and -1 says there is no
// track at all.
constexpr double notReached = -3.0;

double clamp01(double v) noexcept
{
    return std::clamp(v, 0.0, 1.0);
}

bool movedBeyond(double a, double b, double threshold) noexcept
{
    return std::abs(a - b) > threshold;
}

bool atAnEnd(double v) noexcept
{
    return v == 0.0 || v == 1.0;
}

// A total goes to REAPER when it moved by more than the threshold, or when
// it reaches or leaves either end of the range: a parameter the links push
// to its end gets there (0, not the last value written on the way, a hair
// above it) and one they take off it leaves it, as one restored there is.
bool needsWrite(double total, double lastWritten) noexcept
{
    if (movedBeyond(total, lastWritten, writeThreshold))
        return true;
    return total != lastWritten && (atAnEnd(total) || atAnEnd(lastWritten));
}

// A base other than the last one this pass wrote or was handed was set
// outside (REAPER's automation, the user in REAPER), however little it moved:
// this pass already plays it, so the timer side takes it into the tree.
// Below exchangeRounding it is the rounding of the read back.
void reportOutsideBase(ModulationNode& node, double base) noexcept
{
    if (!movedAtAll(base, node.lastBase))
        return;
    node.lastBase = base;
    node.externalValue = base;
    node.externalValueSet.raise();
}

// linkContribution, here where the pass sums every link of every target.
inline double contribution(const ModulationLink& link, double sourceValue) noexcept
{
    const double skew = link.skew;
    double shaped = clamp01(sourceValue);
    if (skew != 0.5) // the usual straight link needs no power
        shaped = std::pow(shaped, std::exp2((1.0 - 2.0 * skew) * 2.0));
    if (link.bipolar)
        shaped -= 0.5;
    shaped *= (double)link.depth;
    return link.invert ? -shaped : shaped;
}

double sumOfLinks(const ParamLinkManager& graph, const ModulationNode& node) noexcept
{
    const int first = node.firstLink;
    const int count = node.linkCount;
    const int nodeCount = graph.nodes.size();
    if (first < 0 || first + count > graph.links.size())
        return 0.0;

    double sum = 0.0;
    for (int i = first; i < first + count; ++i)
    {
        const ModulationLink& link = *graph.links.getUnchecked(i);
        if (!link.enabled || link.bypass || link.source < 0 || link.source >= nodeCount)
            continue;
        sum += contribution(link, graph.nodes.getUnchecked(link.source)->value);
    }
    return sum;
}

// The base under a value REAPER holds. The links' offset at the last
// evaluation, taken off, gives back the base the pass played, and a move of
// the parameter made outside moves the base by as much. Where the links
// pushed the total past an end of the range, the clamp cut their offset
// short: a value set outside off that end is then the base under it plus the
// links' full sum, so that the base played from there on (and stored, and
// played by a restore) adds up to the value REAPER holds. Taken off the
// clamped offset instead, the base stood too high by the distance from the
// end, and the total went on at the end while REAPER held the value set.
double baseUnder(const ModulationNode& node, double current, double linkSum) noexcept
{
    const double written = node.lastWritten;
    if (atAnEnd(written) && movedAtAll(current, written))
        return clamp01(current - linkSum);
    return clamp01(current - node.offset);
}

// A MIDI-learned macro: its carrier's MIDI input and value slider as the
// user or REAPER's automation left them. Read only while the carrier is
// the one the node was set up for (the value slider's guarded read says so).
// The slider of a macro that links modulate holds its base plus their
// offset; only the base it implies is compared, so the macro's own
// modulation is never reported as its new value.
void reportCarrierInputs(const ParamLinkManager& graph, ModulationNode& node,
                         const DestinationTarget& target) noexcept
{
    const double slider = node.destination.readNormalized(target, carrierMoved);
    if (slider < 0.0 || !ReaperApi::TrackFX_GetParamNormalized)
        return;

    const double midi =
        ReaperApi::TrackFX_GetParamNormalized(target.track, target.fx, carrierMidiInputParameter);
    if (movedBeyond(midi, node.lastMidiValue, midiChangeThreshold))
    {
        node.lastMidiValue = midi;
        node.midiValue = midi;
        node.midiValueSet.raise();
    }
    reportOutsideBase(node, node.linkCount > 0 ? baseUnder(node, slider, sumOfLinks(graph, node))
                                               : slider);
}

// A macro that nothing modulates: its carrier's value slider is its value.
// A move of the slider from outside (REAPER's automation, the user in
// REAPER), learned or not, is reported to the timer side, which lets the
// tree and the page follow as the track's automation mode says. A carrier
// that is not where the node expects it reports nothing.
void evaluateUnlinkedMacro(ModulationNode& node, const DestinationTarget& target) noexcept
{
    const double slider = node.destination.readNormalized(target, carrierMoved);
    const double current = slider == carrierMoved ? node.lastWritten.get() : slider;
    node.pendingBaseSet.clear();
    if (current < 0.0)
        return; // the slider is out of reach and has never been written
    // The timer side tells its own writes of the slider from REAPER's.
    if (slider >= 0.0)
        reportOutsideBase(node, slider);
    if (current != node.lastWritten)
    {
        node.write(target, current);
        const double readBack = node.read(target);
        if (readBack >= 0.0)
        {
            node.lastWritten = readBack;
            node.lastBase = readBack;
        }
    }
    node.value = current;
}

// The base a target's links add to: the timer side's value when it handed
// one over (handed is then true), else the base under the destination's
// value (linkSum is what the links add this block). False when there is
// neither (the destination is out of reach and was never written, so nothing
// of it is known).
bool takeBase(ModulationNode& node, const DestinationTarget& target, double linkSum, double& base,
              bool& handed) noexcept
{
    // Only this pass lowers the flag, so a plain look comes first: most
    // blocks have nothing handed over.
    handed = node.pendingBaseSet.isRaised() && node.pendingBaseSet.take();
    if (handed)
    {
        base = node.pendingBase;
        return true;
    }
    const double current = node.read(target);
    if (current < 0.0)
        return false;
    base = baseUnder(node, current, linkSum);
    reportOutsideBase(node, base);
    // A value set outside is what REAPER holds from now on: a total left
    // unwritten leaves it there, not at the one this pass wrote before, and
    // the next block's base is counted from it (else the base crept by the
    // outside move block after block while the total stayed within the
    // write threshold, or at the end it was clamped to).
    const double written = node.lastWritten;
    if (written >= 0.0 && movedAtAll(current, written))
        node.lastWritten = current;
    return true;
}

// A knob, or a macro that links modulate: base plus links, written when it
// moved. What REAPER holds afterwards becomes the total; a write that did
// not land (nothing of the destination known) leaves no offset behind.
void evaluateTarget(const ParamLinkManager& graph, ModulationNode& node,
                    const DestinationTarget& target) noexcept
{
    const double linkSum = sumOfLinks(graph, node);
    double base = 0.0;
    bool handed = false;
    if (!takeBase(node, target, linkSum, base, handed))
        return;

    double total = clamp01(base + linkSum);
    // A base handed over that is not the one last written (a typed value, a
    // drag) goes to REAPER however little it moved, as a restore writes it:
    // left out, REAPER kept a value a hair off the knob's, which can show on
    // the other side of the parameter's display rounding.
    const bool newBase = handed && base != node.lastBase && total != node.lastWritten;
    // A node whose last link went (cut, its source deleted) writes its base,
    // and one whose links the user edited (a depth turned down) its total,
    // however little the links held it off: left at the links' last total,
    // a hair off, REAPER kept a value no restore writes. Once: the blocks
    // after it compare with what it wrote, as ever.
    const bool edited = node.linksEdited.isRaised() && node.linksEdited.take();
    const bool linksChanged = (node.hadLinks && node.linkCount == 0) || edited;
    node.hadLinks = node.linkCount > 0;
    // What REAPER holds over the base, which the next block takes off the
    // value it reads. A total left unwritten leaves REAPER at the last one
    // written: counted from the total, the base would creep by the difference
    // block after block while a source moves by less than the threshold in
    // each (a macro's carrier never followed it, and its value wandered).
    double applied = node.lastWritten;
    // A write that missed the destination is made again once it is reached:
    // the base it carried (an undo's, however little it moved) counts as
    // played from here on, and the threshold would keep REAPER at the value
    // written before it.
    const bool missed = node.writeMissed && total != node.lastWritten;
    if ((linksChanged && total != node.lastWritten) || newBase || missed ||
        needsWrite(total, node.lastWritten))
    {
        node.write(target, total);
        const double reached = node.destination.readNormalized(target, notReached);
        node.writeMissed = reached == notReached;
        const double readBack = node.writeMissed ? node.lastWritten.get() : reached;
        if (readBack >= 0.0)
        {
            total = readBack;
            applied = readBack;
            node.lastWritten = readBack;
        }
        else
        {
            applied = base;
        }
        node.lastBase = base;
    }
    // A base handed over is the tree's, written or not (REAPER may already
    // hold its total): the next block reads it back and must not take it for
    // a move made outside.
    if (handed)
        node.lastBase = base;
    node.offset = applied - base;
    node.total = total;
    node.value = node.type == ModulationNodeType::destination ? base : total;
}

void evaluateNode(const ParamLinkManager& graph, BlockLookups& lookups,
                  ModulationNode& node) noexcept
{
    if (node.type == ModulationNodeType::modulator)
    {
        if (const ModulatorState* state = node.modulatorState.get())
            node.value = state->output.get();
        return;
    }
    if (node.type != ModulationNodeType::destination && node.type != ModulationNodeType::macro)
        return;

    // Found once: every read and write below reaches the same objects.
    const DestinationTarget target = node.destination.locate(&lookups);
    if (target.track == nullptr)
        return;

    const bool isMacro = node.type == ModulationNodeType::macro;
    if (isMacro && node.midiLearned)
        reportCarrierInputs(graph, node, target);
    if (isMacro && node.linkCount == 0)
        evaluateUnlinkedMacro(node, target);
    else
        evaluateTarget(graph, node, target);
}
} // namespace

double linkContribution(const ModulationLink& link, double sourceValue) noexcept
{
    return contribution(link, sourceValue);
}

void evaluateGraph(ParamLinkManager& graph) noexcept
{
    BlockLookups& lookups = graph.blockLookups;
    lookups.beginBlock();
    const int count = graph.nodes.size();
    for (int i = 0; i < count; ++i)
    {
        ModulationNode& node = *graph.nodes.getUnchecked(i);
        if (node.active)
            evaluateNode(graph, lookups, node);
    }
}
