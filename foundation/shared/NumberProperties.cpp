#include "foundation/shared/NumberProperties.h"

#include "foundation/shared/Identifiers.h"

#include <cmath>

bool readsAsFiniteNumber(const juce::var& value)
{
    return std::isfinite(static_cast<double>(value));
}

bool isNumberProperty(const juce::Identifier& property)
{
    static const juce::Identifier* const numbers[] = {
        // Where a knob points.
        &IDs::Track, &IDs::FX, &IDs::Param, &IDs::Item, &IDs::Take, &IDs::Sendidx,
        &IDs::SendCategory, &IDs::TableIdx, &IDs::Assign, &IDs::MidiCC, &IDs::MidiChannel,
        &IDs::decimals,
        // Values, ranges and link settings.
        &IDs::UserMin, &IDs::UserMax, &IDs::Value, &IDs::BaseValue, &IDs::Norm_Value, &IDs::Min,
        &IDs::Max, &IDs::ModDepth, &IDs::Skew,
        // LFO and envelope settings and curve points.
        &IDs::gridX, &IDs::gridY, &IDs::freeRate, &IDs::lfoPosition, &IDs::triggerMidiNoteLow,
        &IDs::triggerMidiNoteHigh, &IDs::triggerSidechainThreshold, &IDs::envLength,
        &IDs::morphValue, &IDs::envDelay, &IDs::envAttack, &IDs::envHold, &IDs::envDecay,
        &IDs::envSustain, &IDs::envRelease, &IDs::x, &IDs::y, &IDs::tension,
        // Positions, sizes and the view.
        &IDs::X, &IDs::Y, &IDs::Width, &IDs::Height, &IDs::MaxWidth, &IDs::MaxHeight, &IDs::Zoom,
        &IDs::PanX, &IDs::PanY, &IDs::originX, &IDs::originY, &IDs::origIndex, &IDs::nestLevel};
    for (const auto* number : numbers)
        if (*number == property)
            return true;
    return false;
}

void removeNonFiniteNumbers(juce::ValueTree tree)
{
    for (int i = tree.getNumProperties(); --i >= 0;)
    {
        const auto name = tree.getPropertyName(i);
        if (isNumberProperty(name) && !readsAsFiniteNumber(tree[name]))
            tree.removeProperty(name, nullptr);
    }
    for (auto child : tree)
        removeNonFiniteNumbers(child);
}
