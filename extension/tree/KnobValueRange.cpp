/*
 * Works out the two ends of a new knob's value range and stores them on the knob.
 * writeKnobValueRange branches on the FX index: -1 takes fixed ends by parameter kind, while 0 and
 * up probes the live parameter, moving it to both ends and back. Take FX and track FX share one
 * probe and differ in the target and functions handed to it. leadingNumber stands apart: it parses
 * a single text and plays no part in the probing.
 */
#include "extension/tree/KnobValueRange.h"

#include "modulation/graph/DestinationLookup.h"
#include "modulation/graph/ModulationDestination.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/shared/NumberText.h"
#include "foundation/shared/TypedValueSearch.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/host/ReaperText.h"

#include <cmath>
#include <optional>

namespace
{
constexpr int formattedBufferSize = 512;

struct ProbedRange
{
    double atZero = 0.0;
    double atOne = 0.0;
};

void writeRange(juce::ValueTree& knob, double minimum, double maximum)
{
    knob.setProperty(IDs::UserMin, minimum, nullptr);
    knob.setProperty(IDs::UserMax, maximum, nullptr);
}

// Sets the parameter to 0 and to 1, reading its formatted value at each,
// then to `base`. The two texts are read as typed values are read against
// the display: in one unit ("20.0 Hz" and "20.0 kHz" are 20 and 20000),
// thousands grouped or decimals with a comma as the two texts write them;
// a text without a finite number reads as 0.
template <typename Target, typename SetParam, typename Format>
ProbedRange probe(Target* target, int fx, int param, double base, SetParam setParam, Format format)
{
    juce::StringArray texts;
    for (const double at : {0.0, 1.0})
    {
        char text[formattedBufferSize] = {};
        // The text describes the parameter's current value, so the set has to come before the
        // format in each round.
        setParam(target, fx, param, at);
        format(target, fx, param, text, formattedBufferSize);
        texts.add(textFromReaperBuffer(text, formattedBufferSize));
    }
    // Put back before the texts are parsed, so the parameter rests at its base whatever they hold.
    setParam(target, fx, param, base);
    const auto numbers = typed_value::readDisplayTexts(texts);
    // Adding 0.0 turns a negative zero into plain 0, so a text such as "-0.0" does not leave a
    // signed zero in the range.
    const auto finite = [](const std::optional<double>& number)
    { return number && std::isfinite(*number) ? *number + 0.0 : 0.0; };
    return {finite(numbers[0]), finite(numbers[1])};
}

std::optional<ProbedRange> probeTakeFx(const juce::ValueTree& knob, MediaTrack* track, int fx,
                                       int param, double base)
{
    // Both functions are checked before anything moves; with the setter alone the parameter would
    // be disturbed and nothing could be read.
    if (!ReaperApi::bound(ReaperApi::TakeFX_SetParamNormalized,
                          ReaperApi::TakeFX_GetFormattedParamValue))
        return std::nullopt;
    auto* take = destinationTake(track, (int)knob[IDs::Item], (int)knob[IDs::Take]);
    if (take == nullptr)
        return std::nullopt;
    return probe(take, fx, param, base, ReaperApi::TakeFX_SetParamNormalized.get(),
                 ReaperApi::TakeFX_GetFormattedParamValue.get());
}

std::optional<ProbedRange> probeTrackFx(MediaTrack* track, int fx, int param, double base)
{
    if (track == nullptr || !ReaperApi::bound(ReaperApi::TrackFX_SetParamNormalized,
                                              ReaperApi::TrackFX_GetFormattedParamValue))
        return std::nullopt;
    return probe(track, fx, param, base, ReaperApi::TrackFX_SetParamNormalized.get(),
                 ReaperApi::TrackFX_GetFormattedParamValue.get());
}

void writeTrackLevelRange(juce::ValueTree& knob)
{
    switch ((int)knob[IDs::Param])
    {
    case DestinationKind::trackVolume:
    case DestinationKind::sendVolume:
        writeRange(knob, volumeRange.start, volumeRange.end);
        break;
    case DestinationKind::trackPan:
    case DestinationKind::sendPan:
        writeRange(knob, -1.0, 1.0);
        break;
    // Other parameter kinds keep whatever range the knob already has.
    default:
        break;
    }
}

void writeProbedRange(juce::ValueTree& knob, int fx)
{
    MediaTrack* track = destinationTrack((int)knob[IDs::Track]);
    const int param = (int)knob[IDs::Param];
    // The detour through float rounds the base to single precision: a stored 0.1 is set back as
    // about 0.100000001.
    const double base = static_cast<float>((double)knob[IDs::BaseValue]);
    const auto range = knob.hasProperty(IDs::Item) ? probeTakeFx(knob, track, fx, param, base)
                                                   : probeTrackFx(track, fx, param, base);
    // Strictly smaller: equal or falling ends write nothing. Two texts without numbers, such as
    // "Off" and "On", read as 0 and 0 and leave the knob as it was.
    if (range && range->atZero < range->atOne)
        writeRange(knob, range->atZero, range->atOne);
}

// The longest start of `text` that reads as a decimal number: sign, digits,
// a point and digits, an exponent.
juce::String decimalPrefix(juce::String::CharPointerType p)
{
    auto start = p;
    // Holds p by reference, so counting the digits also moves p past them.
    auto digits = [&p]
    {
        int count = 0;
        for (; p.isDigit(); ++p)
            ++count;
        return count;
    };
    if (*p == '+' || *p == '-')
        ++p;
    int mantissa = digits();
    if (*p == '.')
    {
        ++p;
        mantissa += digits();
    }
    // Digits on both sides of the point count together, so "5." and ".5" pass, while "-", "." and
    // "-inf" give an empty string.
    if (mantissa == 0)
        return {};
    // An exponent needs at least one digit. In "2extra" the "e" is stepped over, no digit follows,
    // and p returns here, leaving "2".
    auto beforeExponent = p;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (digits() == 0)
            p = beforeExponent;
    }
    return juce::String(start, p);
}
} // namespace

double leadingNumber(const juce::String& text)
{
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;
    const auto prefix = decimalPrefix(p);
    const double number = prefix.isEmpty() ? 0.0 : number_text::read(prefix);
    // A well-formed prefix can still exceed what a double holds, as "1e999" does; a result that is
    // not finite becomes 0.
    return std::isfinite(number) ? number : 0.0;
}

void writeKnobValueRange(juce::ValueTree knob)
{
    // A missing property would convert to 0 below and be taken for the first FX, so its absence is
    // settled here.
    if (!knob.hasProperty(IDs::FX))
        return;
    const int fx = (int)knob[IDs::FX];
    // An index below -1 matches neither branch and writes nothing.
    if (fx == -1)
        writeTrackLevelRange(knob);
    else if (fx >= 0)
        writeProbedRange(knob, fx);
}
