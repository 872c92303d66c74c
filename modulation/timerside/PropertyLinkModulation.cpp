// Property links: a macro, LFO or envelope modulating a setting of an LFO or
// envelope instead of a REAPER parameter. The rate and morph are modulated
// in the running state and the page alone, and the tree keeps the user's
// value, under the sum of the links' offsets clamped once; an envelope stage
// holds the modulated value in the tree, and each link remembers the offset
// it put in (in its entry too, for a restore), so the user's value can
// always be taken back out: the stage less the offsets of all links onto it.

#include "modulation/timerside/TimerSideModulation.h"

#include "modulation/realtime/GraphPassEvaluation.h"
#include "modulation/graph/GraphTreeNames.h"
#include "modulation/realtime/ModulatorState.h"
#include "modulation/timerside/PropertyLinkRelease.h"
#include "modulation/modulators/EnvelopeShape.h"
#include "modulation/modulators/RateRules.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/shared/ChangeThreshold.h"

#include <algorithm>
#include <cmath>

namespace
{

// The tree holds the user's value of these; the others hold the modulated one.
bool keepsBaseInTree(const juce::Identifier& prop)
{
    return prop == IDs::freeRate || prop == IDs::morphValue;
}

bool isSyncedRate(const PropertyLink& link)
{
    return link.prop == IDs::freeRate && link.targetState != nullptr && link.targetState->synced;
}

// The property holds what the link put in last. A rate and morph are the
// link's own; a stage may have been moved since by another link onto it,
// and at an end of the range this link's own value stays the same while the
// room the clamp leaves it changes.
bool stillHolds(const PropertyLink& link)
{
    if (keepsBaseInTree(link.prop))
        return true;
    return std::abs((double)link.targetProps[link.prop] - link.lastApplied) <= valueChangeThreshold;
}

// An envelope stage that holds an offset this link put in, within the
// threshold of the value the link would put in now.
bool holdsItsOffset(const PropertyLink& link, double value)
{
    if (envelopeStageOf(link.prop) < 0 || link.appliedOffset == 0.0)
        return false;
    return std::abs(value - (double)link.targetProps[link.prop]) <= valueChangeThreshold;
}

// The offsets the other links onto the same property of the same LFO or
// envelope add to it: the property takes the sum of all of them. Their own
// offsets leave out the roundings of the stage they took in.
double othersOnProperty(const std::vector<PropertyLink>& links, const PropertyLink& link,
                        bool ownOnly = false)
{
    double sum = 0.0;
    for (const auto& other : links)
        if (&other != &link && onSameProperty(other, link))
            sum += ownOnly ? other.appliedOffset - other.roundingHeld : other.appliedOffset;
    return sum;
}

// Another link onto the same property, not bypassed, whose offset is in it.
bool drivenByAnother(const std::vector<PropertyLink>& links, const PropertyLink& link)
{
    return std::any_of(links.begin(), links.end(),
                       [&link](const PropertyLink& other)
                       {
                           return &other != &link && onSameProperty(other, link) &&
                                  !(bool)other.linkEntry.getProperty(IDs::Bypass, false);
                       });
}

// What the link adds for this source value, shaped by the entry's settings
// exactly as a link onto a parameter is.
double contributionOf(const juce::ValueTree& entry, double sourceValue)
{
    const ModulationLink shape(-1, -1, entry);
    return linkContribution(shape, sourceValue);
}
} // namespace

void TimerSideModulation::applyPropertyLinks()
{
    const auto sourceActive = [this](const PropertyLink& link)
    {
        const int source = link.sourceIndex;
        return source >= 0 && source < graph.nodes.size() && source < graph.bindings.size() &&
               graph.nodes.getUnchecked(source)->active;
    };
    for (auto& link : graph.propertyLinks)
        if (sourceActive(link))
            applyPropertyLink(link);
    // A link that found its stage as it left it may have been followed by
    // another onto the stage that moved it: it takes its part again in the
    // same pass, so that what the stage holds does not hang on the order the
    // links come in (nor wait a tick, which a carrier slider would follow).
    for (auto& link : graph.propertyLinks)
        if (sourceActive(link) && link.lastApplied != PropertyLink::applyAgain && !stillHolds(link))
            applyPropertyLink(link);
    graph.stageLinks.linksApplied();
}

void TimerSideModulation::applyPropertyLink(PropertyLink& link)
{
    if ((bool)link.linkEntry.getProperty(IDs::Bypass, false))
    {
        // A rate or morph other links still drive keeps their sum.
        const bool hasState = link.prop == IDs::morphValue || link.targetState != nullptr;
        if (keepsBaseInTree(link.prop) && hasState && link.appliedOffset != 0.0 &&
            drivenByAnother(graph.propertyLinks, link))
        {
            link.appliedOffset = 0.0;
            applySumOverTreeValue(link, true);
        }
        else
            releasePropertyModulation(graph, link, link.targetState);
        link.appliedOffset = 0.0;
        link.roundingHeld = 0.0;
        link.lastApplied = PropertyLink::applyAgain;
        return;
    }
    // A rate without a running LFO has nothing to modulate; its tree value
    // is the user's and stays so. Nor has a stage of an LFO.
    if ((link.prop == IDs::freeRate && link.targetState == nullptr) || ontoStageOfNoEnvelope(link))
        return;
    if (link.prop == IDs::freeRate)
        followModeChange(link, *link.targetState);
    if (keepsBaseInTree(link.prop))
    {
        link.appliedOffset = contributionOf(link.linkEntry, sourceValueOf(link.sourceIndex));
        applySumOverTreeValue(link, false);
        return;
    }

    // The others keep their offsets in the property; this link changes its
    // own only, over the user's value they all share.
    const double others = othersOnProperty(graph.propertyLinks, link);
    const double othersOwn = othersOnProperty(graph.propertyLinks, link, true);
    const double offset = contributionOf(link.linkEntry, sourceValueOf(link.sourceIndex));
    if (link.stageHoldsOffset)
    {
        link.stageHoldsOffset = false;
        link.roundingHeld = 0.0;
        link.appliedOffset = stageChangeOnGrid(envelopeStageOf(link.prop), offset);
    }
    const double base = propertyBase(link, others);
    const double unrounded = std::clamp(base + othersOwn + offset, 0.0, 1.0);
    const double value = heldAs(link.prop, unrounded);
    if (std::abs(value - link.lastApplied) <= valueChangeThreshold && stillHolds(link))
        return; // the property still holds the offset put in last time
    if (link.lastApplied == PropertyLink::applyAgain && holdsItsOffset(link, value))
    {
        // Built anew (restored, or the graph rebuilt) onto a stage that holds
        // the offset put in before: the stage keeps that value, as the link
        // that put it in does while its source moves within the threshold.
        link.lastApplied = link.targetProps[link.prop];
        applyPropertyValue(link, link.lastApplied);
        return;
    }

    // The offset actually in the property: at either end of the range it is
    // less than the link's, and only this one gives the base back unchanged.
    // A stage's offset is kept on the stages' grid, without the float step of
    // the stage's rounding: each link onto a stage then keeps its own
    // contribution, and the stage comes out the same whichever applied last.
    // A sustain level is on no grid, only rounded to single precision: the
    // value is worked out from the others' own offsets, and what its
    // rounding leaves (with the roundings the others held) is held apart
    // from this link's own, so the stage comes out the same whichever
    // applied last, as a restore puts it.
    link.appliedOffset = value - base - others;
    link.roundingHeld = 0.0;
    if (const int stage = envelopeStageOf(link.prop); stage == sustainStage)
        link.roundingHeld = link.appliedOffset - (unrounded - base - othersOwn);
    else if (stage >= 0)
        link.appliedOffset = stageChangeOnGrid(stage, link.appliedOffset);
    link.lastApplied = value;
    applyPropertyValue(link, value);
}

// A rate or morph: the tree holds the user's value, and every link onto it
// adds its whole offset, the sum clamped once, so that the speed or morph
// does not hang on the order the links were made or applied in (nor on a
// reopen). The links onto one property share the value last put in: the
// first link of a pass may have summed another's offset from the last pass,
// and that other puts the sum in again when its own offset moved it.
void TimerSideModulation::applySumOverTreeValue(PropertyLink& link, bool evenIfHeld)
{
    const double others = othersOnProperty(graph.propertyLinks, link);
    const double value =
        std::clamp(propertyBase(link, others) + others + link.appliedOffset, 0.0, 1.0);
    if (!evenIfHeld && std::abs(value - link.lastApplied) <= valueChangeThreshold)
        return;
    for (auto& other : graph.propertyLinks)
        if (onSameProperty(other, link))
            other.lastApplied = value;
    applyPropertyValue(link, value);
}

// The LFO went from free to synced or back since the link was applied: the
// speed it no longer follows goes back to the tree's, as a restore reads it,
// and the link is applied anew to the one it follows now.
void TimerSideModulation::followModeChange(PropertyLink& link, ModulatorState& state)
{
    const bool synced = state.synced;
    if (link.appliedSynced == synced)
        return;
    if (synced)
        state.rateHz = freeRateToHz(baseFreeRateOf(link.targetProps));
    else
        state.barsPerCycle = 1.0 / (double)cyclesPerBarFor(baseDivisionOf(link.targetProps));
    link.appliedSynced = synced;
    link.lastApplied = PropertyLink::applyAgain;
}

// An LFO's or envelope's current position, or a macro's value.
double TimerSideModulation::sourceValueOf(int sourceIndex) const
{
    const auto& tree = graph.bindings.getUnchecked(sourceIndex)->tree;
    if (graph.nodes.getUnchecked(sourceIndex)->type != ModulationNodeType::modulator)
        return tree[IDs::Value];
    return tree.getChildWithName(IDs::Props)[IDs::lfoPosition];
}

// The property's unmodulated value: a synced rate is its division's column
// in its row, 0..1; a stage is what it holds less the offsets of this link and
// of the others onto it, held as the envelope holds a stage.
double TimerSideModulation::propertyBase(const PropertyLink& link, double others) const
{
    if (isSyncedRate(link))
        return parseSyncName(baseDivisionOf(link.targetProps)).first / 9.0;
    if (link.prop == IDs::freeRate)
        return baseFreeRateOf(link.targetProps);
    const double stored = link.targetProps[link.prop];
    if (keepsBaseInTree(link.prop))
        return stored;
    return heldAs(link.prop, std::clamp(stored - link.appliedOffset - others, 0.0, 1.0));
}

void TimerSideModulation::applyPropertyValue(PropertyLink& link, double value)
{
    const auto nodeId = GraphTreeNames::idOf(link.targetProps.getParent());
    ModulatorState* state = link.targetState;

    if (isSyncedRate(link))
    {
        const auto division = syncDivisionFor(value, baseDivisionOf(link.targetProps));
        const double barsPerCycle = 1.0 / (double)cyclesPerBarFor(division);
        const double previous = state->barsPerCycle;
        state->barsPerCycle = barsPerCycle;
        if (changedBeyondThreshold(barsPerCycle, previous))
            graph.lfoPropPushes.push_back({nodeId, IDs::rate.toString(), 0.0, division, true});
    }
    else if (link.prop == IDs::freeRate)
    {
        state->rateHz = freeRateToHz(value);
        graph.pushLfoPropUpdate(nodeId, IDs::freeRate.toString(), value);
    }
    else if (link.prop == IDs::morphValue)
    {
        graph.pushLfoPropUpdate(nodeId, IDs::morphValue.toString(), value);
    }
    else
    {
        // A stage the user just set in an undo step: what the link puts in
        // again joins that step (its undo gives back the stage and offset as
        // they were before), as long as the step is still the open one.
        auto* undo = graph.stageLinks.stepToJoin(link);
        if (undo != nullptr && value != (double)link.targetProps[link.prop])
            graph.stageLinks.stageWrittenInStep(link);
        link.targetProps.setProperty(link.prop, value, undo);
        if (const int stage = envelopeStageOf(link.prop); stage >= 0)
        {
            graph.envStageUpdates.push_back({nodeId, stage, (float)value});
            // Saved with the stage, so that a restore takes the same base
            // back out of it.
            link.linkEntry.setProperty(IDs::StageOffset, link.appliedOffset, undo);
        }
    }
}
