#include "modulation/timerside/PropertyLinkRelease.h"

#include "modulation/graph/GraphTreeNames.h"
#include "modulation/realtime/ModulatorState.h"
#include "modulation/ParamLinkManager.h"
#include "modulation/modulators/EnvelopeShape.h"
#include "modulation/modulators/ModulatorProps.h"
#include "modulation/modulators/RateRules.h"
#include "foundation/shared/Identifiers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
constexpr double offsetThreshold = 0.0001;

// Both speeds of the LFO from the tree: a synced LFO's division may be the
// one the link had picked.
void restoreRate(const juce::ValueTree& props, ModulatorState& state)
{
    state.rateHz = freeRateToHz(baseFreeRateOf(props));
    state.barsPerCycle = 1.0 / (double)cyclesPerBarFor(baseDivisionOf(props));
}

// Other links onto the stage hold offsets the clamp to 0..1 cut short: what
// the clamp (or the stage's rounding) keeps of them when this link's offset
// goes out is theirs, handed to one of them (and its entry, for a restore),
// so that the stage less all their offsets is still the user's value.
void keepClampedOffset(ParamLinkManager& graph, const PropertyLink& link, double kept)
{
    if (kept == 0.0)
        return;
    for (auto& other : graph.propertyLinks)
        if (&other != &link && other.linkEntry != link.linkEntry && onSameProperty(other, link) &&
            other.appliedOffset != 0.0)
        {
            other.appliedOffset += kept;
            other.linkEntry.setProperty(IDs::StageOffset, other.appliedOffset, nullptr);
            return;
        }
}

// A link that went (not one bypassed) and left no other link driving its
// property: what it put in goes out however small, as a knob's base is
// written when its last link goes. Left in, the property stayed a hair off
// the user's value, where a restore plays the value itself.
bool lastLinkGone(const ParamLinkManager& graph, const PropertyLink& link)
{
    if ((bool)link.linkEntry.getProperty(IDs::Bypass, false))
        return false;
    return std::none_of(graph.propertyLinks.begin(), graph.propertyLinks.end(),
                        [&link](const PropertyLink& other)
                        {
                            return &other != &link && other.linkEntry != link.linkEntry &&
                                   onSameProperty(other, link) &&
                                   !(bool)other.linkEntry.getProperty(IDs::Bypass, false);
                        });
}
} // namespace

double heldAs(const juce::Identifier& prop, double value)
{
    const int stage = envelopeStageOf(prop);
    return stage >= 0 ? (double)limitStageValue(stage, (float)value) : value;
}

void writeStageIntoCurve(juce::ValueTree props, int stage, const juce::Identifier& prop)
{
    const auto points = readAnchorPoints(props);
    if (points.size() < 5)
        return;
    auto stages = envelopeStagesFromAnchors(points);
    stages[(size_t)stage] = limitStageValue(stage, (float)(double)props[prop]);
    writeAnchorPoints(props, envelopeAnchors(stages), nullptr);
}

bool onSameProperty(const PropertyLink& a, const PropertyLink& b)
{
    return a.prop == b.prop && a.targetProps == b.targetProps;
}

bool ontoStageOfNoEnvelope(const PropertyLink& link)
{
    return envelopeStageOf(link.prop) >= 0 &&
           link.targetProps.getProperty(IDs::nodeMode, "LFO").toString() != "ENV";
}

int envelopeStageOf(const juce::Identifier& prop)
{
    for (size_t stage = 0; stage < IDs::envStages.size(); ++stage)
        if (*IDs::envStages[stage] == prop)
            return (int)stage;
    return -1;
}

juce::String baseDivisionOf(const juce::ValueTree& props)
{
    return props.getProperty(IDs::rate, "Bar").toString();
}

double baseFreeRateOf(const juce::ValueTree& props)
{
    return props.getProperty(IDs::freeRate, 0.5);
}

void releasePropertyModulation(ParamLinkManager& graph, const PropertyLink& link,
                               ModulatorState* state)
{
    const double threshold = lastLinkGone(graph, link) ? 0.0 : offsetThreshold;
    if (!(std::abs(link.appliedOffset) > threshold) || ontoStageOfNoEnvelope(link))
        return;

    auto props = link.targetProps;
    const auto nodeId = GraphTreeNames::idOf(props.getParent());

    if (link.prop == IDs::freeRate)
    {
        const double base = baseFreeRateOf(props);
        if (state != nullptr)
            restoreRate(props, *state);
        graph.pushLfoPropUpdate(nodeId, IDs::freeRate.toString(), base);
        if (state != nullptr && state->synced)
            graph.lfoPropPushes.push_back(
                {nodeId, IDs::rate.toString(), 0.0, baseDivisionOf(props), true});
        return;
    }
    const double base = props[link.prop];
    if (link.prop == IDs::morphValue)
    {
        graph.pushLfoPropUpdate(nodeId, IDs::morphValue.toString(), base);
        return;
    }
    // The stage takes the form the running envelope holds it in (which it
    // writes back into the tree), and what that rounding moves goes to a
    // remaining link as a clamp's does, so the user's value under them does
    // not drift by a float step each time a link goes.
    const double unclamped = base - link.appliedOffset;
    const double unmodulated = heldAs(link.prop, std::clamp(unclamped, 0.0, 1.0));
    props.setProperty(link.prop, unmodulated, nullptr);
    keepClampedOffset(graph, link, unmodulated - unclamped);
    auto entry = link.linkEntry;
    entry.removeProperty(IDs::StageOffset, nullptr);
    if (const int stage = envelopeStageOf(link.prop); stage >= 0)
        graph.envStageUpdates.push_back({nodeId, stage, (float)unmodulated, true});
}
