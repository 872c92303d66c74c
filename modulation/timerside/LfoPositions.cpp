/*
 * Turns each node's audio-side state into a position and an output for display. The curve is
 * looked up here at the position just read, not taken from the state's own output, and an
 * envelope's value then goes through a decibel scale. A node that yields no output keeps its last
 * displayOutput, which is still written to its Props.
 */
#include "modulation/timerside/LfoPositions.h"

#include "modulation/modulators/ModulatorNode.h"
#include "modulation/realtime/ModulatorState.h"
#include "foundation/shared/Identifiers.h"
#include "pagechannel/protocol/PageUpdateBatch.h"

#include <cmath>
#include <iterator>

namespace
{
struct LevelPoint
{
    float value;
    float decibels;
};

constexpr LevelPoint envelopeLevels[] = {
    {0.0f, -120.0f}, {0.16f, -30.0f}, {0.5f, -12.0f}, {0.84f, -3.0f}, {1.0f, 0.0f}};

float envelopeDecibels(float value)
{
    // Finds the first segment that ends at or above the value: 0.33 lies halfway between 0.16 and
    // 0.5, so it gives -21 dB, a gain of about 0.089.
    for (size_t i = 1; i < std::size(envelopeLevels); ++i)
    {
        const auto& a = envelopeLevels[i - 1];
        const auto& b = envelopeLevels[i];
        if (value <= b.value)
            return a.decibels + (value - a.value) / (b.value - a.value) * (b.decibels - a.decibels);
    }
    return 0.0f;
}

struct Reading
{
    float position = 0.0f;
    bool hasOutput = false;
    float output = 0.0f;
};

Reading readState(const ModulatorNode& node)
{
    const auto* state = node.state;
    if (state == nullptr || !state->active.get() || !state->curveTable.isReady())
        return {};

    if (node.isEnvelope)
    {
        const float position = state->envPosition.get();
        // A stopped envelope reports a real output of 0, so the display drops instead of holding
        // its last value.
        if (!state->envRunning.get())
            return {position, true, 0.0f};
        float value = 0.0f;
        const bool read = state->curveTable.lookup(position, value);
        return {position, read, envelopeDisplayGain(value)};
    }

    const auto position = static_cast<float>(state->phase.get());
    float value = 0.0f;
    const bool read = state->curveTable.lookup(position, value);
    return {position, read, value};
}

juce::ValueTree propsOf(const juce::ValueTree& macrosTree, const juce::String& id)
{
    // A missing id gives an invalid tree, which passes through the second lookup and is caught by
    // the caller's isValid.
    return macrosTree.getChildWithProperty("id", id).getChildWithName(IDs::Props);
}
} // namespace

float envelopeDisplayGain(float tableValue)
{
    if (tableValue <= 0.0f)
        return 0.0f;
    if (tableValue >= 1.0f)
        return 1.0f;
    const float level = envelopeDecibels(tableValue);
    return level <= -120.0f ? 0.0f : std::pow(10.0f, level / 20.0f);
}

void publishLfoPositions(const juce::OwnedArray<ModulatorNode>& nodes,
                         const juce::ValueTree& macrosTree, PageUpdateBatch& batch)
{
    // No one owns this object until the var below takes a reference, so no return may come in
    // between.
    auto* positions = new juce::DynamicObject();
    for (auto* node : nodes)
    {
        const auto reading = readState(*node);
        if (reading.hasOutput)
            node->displayOutput = reading.output;
        positions->setProperty(node->id, static_cast<double>(reading.position));

        auto props = propsOf(macrosTree, node->id);
        if (props.isValid())
            props.setProperty(IDs::lfoPosition, static_cast<double>(node->displayOutput), nullptr);
    }
    batch.lfoPositions = juce::var(positions);
    batch.positionsDirty = true;
}
