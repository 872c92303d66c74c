/*
 * Turns each knob that has an id and passes the slot check into a flow node whose data object
 * holds its settings and, when REAPER supplies one, the formatted value. That text comes from a
 * take effect or a track effect, depending on whether the knob has an "Item". A failed look-up on
 * either path ends in an empty string, and the node is then written without a display value.
 */
#include "handlers/export/KnobNodes.h"

#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"
#include "handlers/export/DocumentKeys.h"
#include "handlers/export/NodeRecords.h"
#include "foundation/host/ReaperText.h"

#include <cstring>

namespace
{
constexpr int displayBufferSize = 256;

juce::String displayText(const char* buffer)
{
    return textFromReaperBuffer(buffer, displayBufferSize);
}

juce::String takeFxText(ExportContext& context, const juce::ValueTree& knob, int fx, int param)
{
    // The three calls depend on each other, so all must be bound before the first is made.
    if (!ReaperApi::bound(ReaperApi::GetTrackMediaItem, ReaperApi::GetMediaItemTake,
                          ReaperApi::TakeFX_GetFormattedParamValue))
        return {};
    MediaTrack* track = context.trackOfKnob(knob[IDs::Track]);
    // Each look-up runs only if the one before found something; a null carries through to the test
    // on take.
    MediaItem* item =
        track == nullptr ? nullptr : ReaperApi::GetTrackMediaItem(track, knob[IDs::Item]);
    MediaItem_Take* take =
        item == nullptr ? nullptr : ReaperApi::GetMediaItemTake(item, knob[IDs::Take]);
    char buffer[displayBufferSize] = {};
    if (take == nullptr ||
        !ReaperApi::TakeFX_GetFormattedParamValue(take, fx, param, buffer, displayBufferSize))
        return {};
    return displayText(buffer);
}

juce::String trackFxText(ExportContext& context, const juce::ValueTree& knob, int fx, int param)
{
    if (!ReaperApi::TrackFX_GetFormattedParamValue)
        return {};
    MediaTrack* track = context.trackOfKnob(knob[IDs::Track]);
    char buffer[displayBufferSize] = {};
    if (track == nullptr ||
        !ReaperApi::TrackFX_GetFormattedParamValue(track, fx, param, buffer, displayBufferSize))
        return {};
    return displayText(buffer);
}

juce::var knobData(ExportContext& context, const juce::ValueTree& knob, const juce::String& id,
                   int index)
{
    auto data = newJsonObject();
    data->setProperty(doc_key::idx, index);
    data->setProperty(doc_key::paramId, id);
    data->setProperty(doc_key::label, knob[IDs::Text].toString());
    data->setProperty(doc_key::value, (double)knob[IDs::BaseValue]);
    data->setProperty(doc_key::color,
                      normalizeColor(knob.getProperty(IDs::Color, "#ff0055").toString()));
    // A missing "Min", "Max" or "Skew" reads as 0, since an empty var converts to 0.
    data->setProperty(doc_key::min, (double)knob[IDs::Min]);
    data->setProperty(doc_key::max, (double)knob[IDs::Max]);
    data->setProperty(doc_key::skew, (double)knob[IDs::Skew]);
    // mappingMacroId is empty outside mapping mode. exportKnobNodes has already skipped empty ids,
    // so no knob matches by accident.
    data->setProperty(doc_key::isMapping, id == context.inputs.mappingMacroId);
    data->setProperty(doc_key::theme, knob[IDs::theme].toString());
    data->setProperty(doc_key::slotId, knob[IDs::selected_slot].toString());
    // Written only when the knob has them, so an absent setting stays distinct from false or 0.
    if (knob.hasProperty(IDs::showModArcs))
        data->setProperty(doc_key::showModArcs, (bool)knob[IDs::showModArcs]);
    if (knob.hasProperty(IDs::decimals))
        data->setProperty(doc_key::decimals, (int)knob[IDs::decimals]);
    if (const auto text = knobDisplayText(context, knob); text.isNotEmpty())
        data->setProperty(doc_key::displayValue, text);
    // The var takes its own reference, which keeps the object alive after the local pointer goes.
    return data.get();
}
} // namespace

juce::String knobDisplayText(ExportContext& context, const juce::ValueTree& knob)
{
    // A missing "FX" reads as 0, which counts as an effect index; only a negative one means no
    // effect.
    const int fx = knob[IDs::FX];
    if (fx < 0)
        return {};
    const int param = knob[IDs::Param];
    return knob.hasProperty(IDs::Item) ? takeFxText(context, knob, fx, param)
                                       : trackFxText(context, knob, fx, param);
}

void exportKnobNodes(ExportContext& context)
{
    // The index counts all children, skipped ones included: if only children 0 and 2 pass the
    // checks, their idx values are 0 and 2.
    for (int index = 0; index < context.inputs.params.getNumChildren(); ++index)
    {
        const auto knob = context.inputs.params.getChild(index);
        const auto id = knob[IDs::id].toString();
        if (id.isEmpty() || !context.inSelectedSlot(knob))
            continue;
        context.addNode(
            makeFlowNodeOf(context, knob, id, "knob", knobData(context, knob, id, index)));
    }
}
