/*
 * Turns a node's normalised value into display text: REAPER's own formatter serves FX parameters,
 * while volume and pan texts are worked out here from the value alone. shownText sits in front of
 * formatValue and keeps the last text with the value and indices it was made for, so formatting
 * runs again only when one of them changes or the caller asks for a recheck. Where no text can be
 * had, the result is empty.
 */
#include "modulation/graph/ModulationNodeBinding.h"

#include "modulation/graph/DestinationLookup.h"
#include "modulation/graph/ModulationNode.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/host/ReaperText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int valueTextBufferSize = 256;

// REAPER's formatter's text, or empty when it reports none.
template <typename Target, typename Format>
juce::String formatted(Format format, Target* target, int fx, int param, double value)
{
    char text[valueTextBufferSize] = {};
    if (!format(target, fx, param, value, text, valueTextBufferSize))
        return {};
    return textFromReaperBuffer(text, valueTextBufferSize);
}

juce::String formatTakeFxParameter(const ModulationDestination& d, MediaTrack* track, double value)
{
    auto* take = destinationTake(track, d.itemIndex, d.takeIndex);
    if (take == nullptr || !ReaperApi::TakeFX_FormatParamValueNormalized)
        return {};
    return formatted(ReaperApi::TakeFX_FormatParamValueNormalized.get(), take, d.fxIndex,
                     d.paramIndex, value);
}

// Only while the effect at the index is still the node's own and has the
// parameter: another effect's text would be wrong, not just missing.
juce::String formatTrackFxParameter(const ModulationDestination& d, MediaTrack* track, double value)
{
    if (track == nullptr || !ReaperApi::bound(ReaperApi::TrackFX_GetNumParams,
                                              ReaperApi::TrackFX_FormatParamValueNormalized))
        return {};
    // Copied once, so that the parameter checked against the count is the one formatted, even if
    // the atomics change in between.
    const int fx = d.fxIndex, param = d.paramIndex;
    if (!d.isStoredTrackFx(track) || param < 0 ||
        param >= ReaperApi::TrackFX_GetNumParams(track, fx))
        return {};
    return formatted(ReaperApi::TrackFX_FormatParamValueNormalized.get(), track, fx, param, value);
}

} // namespace

juce::String volumeText(double value)
{
    const double gain = volumeRange.convertFrom0to1(std::clamp(value, 0.0, 1.0));
    // The floor keeps log10 away from zero: a gain of 0 reads -100.0 dB, a gain of 1 reads 0.0 dB.
    const double decibels = 20.0 * std::log10(std::max(gain, 0.00001));
    return juce::String(decibels, 1) + " dB";
}

juce::String panText(double value)
{
    // Maps 0..1 to -100..100: 0.75 gives 50 and reads "50R", while 0.501 gives 0.2, which is
    // within half a unit of the centre and reads "C".
    const double pan = std::clamp(value, 0.0, 1.0) * 200.0 - 100.0;
    if (std::abs(pan) < 0.5)
        return "C";
    return juce::String(static_cast<int>(pan)) + (pan < 0.0 ? "L" : "R");
}

juce::String ModulationNodeBinding::formatValue(double value) const
{
    // NaN has to stop here, since std::clamp in the volume and pan texts would let it through.
    if (node == nullptr || !std::isfinite(value))
        return {};
    const auto& d = node->destination;
    switch (d.destKind.get())
    {
    case DestinationKind::fxParameter:
    {
        MediaTrack* track = destinationTrack(d.trackIndex);
        return d.itemIndex >= 0 ? formatTakeFxParameter(d, track, value)
                                : formatTrackFxParameter(d, track, value);
    }
    case DestinationKind::trackVolume:
    case DestinationKind::sendVolume:
        return volumeText(value);
    case DestinationKind::trackPan:
    case DestinationKind::sendPan:
        return panText(value);
    default:
        return {};
    }
}

const juce::String& ModulationNodeBinding::shownText(ShownText& shown, double value,
                                                     bool recheck) const
{
    // The send index is left out because a send's text depends on its value alone.
    std::array<std::int32_t, 6> where{};
    if (node != nullptr)
    {
        const auto& d = node->destination;
        where = {d.destKind.get(),   d.trackIndex.get(), d.fxIndex.get(),
                 d.paramIndex.get(), d.itemIndex.get(),  d.takeIndex.get()};
    }
    // Compared bit for bit: a NaN formats to the same empty text every time.
    const bool sameValue = std::memcmp(&shown.value, &value, sizeof value) == 0;
    // A recheck is needed where the indices cannot tell, as when another effect now sits at the
    // same index.
    if (recheck || !shown.valid || !sameValue || shown.where != where)
    {
        shown.text = formatValue(value);
        shown.value = value;
        shown.where = where;
        shown.valid = true;
    }
    // The reference points into the caller's ShownText, so a later call that formats again changes
    // the text behind it.
    return shown.text;
}
