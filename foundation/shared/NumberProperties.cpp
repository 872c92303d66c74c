#include "foundation/shared/NumberProperties.h"

#include "foundation/shared/Identifiers.h"
#include "foundation/shared/NumberText.h"

#include <cmath>
#include <limits>

bool readsAsFiniteNumber(const juce::var& value)
{
    return std::isfinite(number_text::numberOf(value));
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

juce::var keptNumber(const juce::var& value)
{
    if (!value.isString() || number_text::frameworkReadsAlike(value.toString()))
        return value;
    return number_text::shortestText(number_text::numberOf(value));
}

namespace
{
// The number properties whose stored value is held to a range: an LFO's
// grid, in cells across and up, which the editor draws line by line, and an
// envelope's length, across which the editor draws the envelope (a length
// of zero or less gives negative widths) and which has no top.
struct StoredRange
{
    const juce::Identifier* property;
    juce::var lowest;
    juce::var highest;
};

const StoredRange storedRanges[] = {
    {&IDs::gridX, lfoGridLowest, lfoGridHighest},
    {&IDs::gridY, lfoGridLowest, lfoGridHighest},
    {&IDs::envLength, envLengthShortest, std::numeric_limits<double>::infinity()},
};

const StoredRange* storedRangeOf(const juce::Identifier& property)
{
    for (const auto& range : storedRanges)
        if (*range.property == property)
            return &range;
    return nullptr;
}

// The value held to the range: itself when within it, else the nearer end,
// as text when the value was text (as every value of a stored state is).
juce::var heldTo(const StoredRange& range, const juce::var& value)
{
    const auto number = number_text::numberOf(value);
    if (number >= static_cast<double>(range.lowest) && number <= static_cast<double>(range.highest))
        return value;
    const auto& end = number < static_cast<double>(range.lowest) ? range.lowest : range.highest;
    return value.isString() ? juce::var(end.toString()) : end;
}
} // namespace

void boundStoredNumbers(juce::ValueTree tree)
{
    for (int i = tree.getNumProperties(); --i >= 0;)
    {
        const auto name = tree.getPropertyName(i);
        if (!isNumberProperty(name))
            continue;
        const auto value = tree[name];
        if (!readsAsFiniteNumber(value))
        {
            tree.removeProperty(name, nullptr);
            continue;
        }
        auto kept = keptNumber(value);
        if (const auto* range = storedRangeOf(name))
            kept = heldTo(*range, kept);
        if (!kept.equalsWithSameType(value))
            tree.setProperty(name, kept, nullptr);
    }
    for (auto child : tree)
        boundStoredNumbers(child);
}
