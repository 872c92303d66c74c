#include "handlers/events/ValueEditEvents.h"

#include "extension/instance/Extension.h"
#include "extension/tree/LinkEntries.h"
#include "modulation/timerside/TimerSideUpdateSteps.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/host/ReaperText.h"
#include "foundation/shared/ConsoleMessage.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/shared/TypedValueSearch.h"

#include "modulation/graph/DestinationLookup.h"
#include "modulation/graph/ModulationDestination.h"
#include "modulation/graph/ModulationNode.h"
#include "modulation/graph/ModulationNodeBinding.h"

#include <algorithm>
#include <memory>
#include <cmath>
#include <optional>

namespace
{
using typed_value::comparable;

// The knob's track: the master track for -1 or the track count, else the
// track at that index (null when there is none or REAPER is not bound).
MediaTrack* knobTrack(int trackIndex)
{
    if (!ReaperApi::bound(ReaperApi::CountTracks, ReaperApi::GetTrack, ReaperApi::GetMasterTrack))
        return nullptr;
    if (trackIndex == -1 || trackIndex == ReaperApi::CountTracks(nullptr))
        return ReaperApi::GetMasterTrack(nullptr);
    return ReaperApi::GetTrack(nullptr, trackIndex);
}

// Ends REAPER's parameter edit of a knob's FX parameter. The track is looked
// up by index alone, so a master-track knob (-1) ends nothing.
void endParamEdit(const juce::ValueTree& knob)
{
    if (!knob.isValid() || !ReaperApi::bound(ReaperApi::GetTrack, ReaperApi::TrackFX_EndParamEdit))
        return;
    if (auto* track = ReaperApi::GetTrack(nullptr, static_cast<int>(knob[IDs::Track])))
        ReaperApi::TrackFX_EndParamEdit(track, static_cast<int>(knob[IDs::FX]),
                                        static_cast<int>(knob[IDs::Param]));
}

bool isPanKind(int kind)
{
    return kind == DestinationKind::trackPan || kind == DestinationKind::sendPan;
}

// The normalised value of a typed text for a knob, or nothing when the knob
// ignores it. v is in the knob's units: dB for volumes, percent for pans,
// the user range for FX parameters.
std::optional<double> knobNormalised(const juce::ValueTree& knob, MediaTrack* track, double v)
{
    const int fx = knob[IDs::FX];
    const int param = knob[IDs::Param];
    if (fx == -1)
    {
        if (track == nullptr || param < DestinationKind::trackVolume ||
            param > DestinationKind::sendPan)
            return std::nullopt;
        if (isPanKind(param))
            return v < -100.0 ? 0.0 : (std::min(v, 100.0) + 100.0) / 200.0;
        const double gain = juce::jlimit(0.0, volumeRange.end, std::pow(10.0, v / 20.0));
        return juce::jlimit(0.0, 1.0, volumeRange.convertTo0to1(gain));
    }
    if (fx < -1)
        return std::nullopt;
    const double lo = knob.getProperty(IDs::UserMin, 0.0);
    const double hi = knob.getProperty(IDs::UserMax, 1.0);
    if (std::abs(hi - lo) < 0.0001)
        return std::nullopt;
    const double w = v < lo ? lo : std::min(v, hi);
    return (w - lo) / (hi - lo);
}

// REAPER's display text of a knob's effect parameter at a normalised value,
// formatted without setting the parameter.
class ParameterDisplay
{
public:
    ParameterDisplay(const juce::ValueTree& knob, MediaTrack* knobsTrack)
        : fx(knob[IDs::FX]), param(knob[IDs::Param])
    {
        if (knobsTrack == nullptr || fx < 0)
            return;
        if (knob.hasProperty(IDs::Item))
            take = destinationTake(knobsTrack, knob[IDs::Item], knob[IDs::Take]);
        else
            track = knobsTrack;
    }

    // REAPER's text at c; nothing when it gives none.
    std::optional<juce::String> text(double c) const
    {
        char text[textSize] = {};
        bool given = false;
        if (take != nullptr && ReaperApi::bound(ReaperApi::TakeFX_FormatParamValueNormalized))
            given =
                ReaperApi::TakeFX_FormatParamValueNormalized(take, fx, param, c, text, textSize);
        else if (track != nullptr &&
                 ReaperApi::bound(ReaperApi::TrackFX_FormatParamValueNormalized))
            given =
                ReaperApi::TrackFX_FormatParamValueNormalized(track, fx, param, c, text, textSize);
        if (!given)
            return std::nullopt;
        return textFromReaperBuffer(text, textSize);
    }

private:
    static constexpr int textSize = 256;
    MediaTrack* track = nullptr;
    MediaItem_Take* take = nullptr;
    int fx = -1;
    int param = -1;
};

// The display of a knob's value field: REAPER's display text for an
// effect's parameter, the volume's dB, the pan's side and percent; none for
// other knobs.
typed_value::DisplayText knobDisplay(const juce::ValueTree& knob, MediaTrack* track)
{
    const int fx = knob[IDs::FX];
    const int param = knob[IDs::Param];
    if (fx >= 0)
        return [parameter = std::make_shared<ParameterDisplay>(knob, track)](double c)
        { return parameter->text(c); };
    if (fx == -1 && (param == DestinationKind::trackVolume || param == DestinationKind::sendVolume))
        return [](double c) -> std::optional<juce::String> { return volumeText(c); };
    if (fx == -1 && isPanKind(param))
        return [](double c) -> std::optional<juce::String> { return panText(c); };
    return [](double) -> std::optional<juce::String> { return std::nullopt; };
}

// Whether a track effect's knob stands where its effect no longer is: the
// track's effects were reordered, and the knob's target is not found again
// yet. A knob without a stored effect identity goes by its index.
bool effectHasMoved(const juce::ValueTree& knob, MediaTrack* track)
{
    const auto fxGuid = knob[IDs::FXGUID].toString();
    if (static_cast<int>(knob[IDs::FX]) < 0 || knob.hasProperty(IDs::Item) || track == nullptr ||
        fxGuid.isEmpty())
        return false;
    ModulationDestination destination;
    destination.fxIndex = static_cast<int>(knob[IDs::FX]);
    destination.setFxGuid(fxGuid);
    return !destination.isStoredTrackFx(track);
}

// Says in REAPER's console that a typed text held no number, on one line.
// A typed text as the console quotes it: on one line, at most 80 characters.
juce::String oneLine(const juce::String& text)
{
    auto shown = text.substring(0, 80);
    for (const auto c : {'\r', '\n', '\t'})
        shown = shown.replaceCharacter(static_cast<juce::juce_wchar>(c), ' ');
    if (text.length() > 80)
        shown << "...";
    return shown;
}

void tellNoNumber(const juce::String& text)
{
    showConsoleMessage("The value typed, \"" + oneLine(text) +
                       "\", holds no number: the value stays as it was.");
}

// The float an effect's parameter holds for a knob's normalised value c: the
// nearest one, unless that lies across zero in the knob's user range from c
// (0 dB typed into a gain of -60 to 12 dB held as -0.000001 dB, which the
// parameter's own text shows as "-0.0 dB"); then its neighbour towards c.
double heldAsFloat(const juce::ValueTree& knob, double c)
{
    const double lo = knob.getProperty(IDs::UserMin, 0.0);
    const double hi = knob.getProperty(IDs::UserMax, 1.0);
    const auto below = [&](double n) { return lo + n * (hi - lo) < 0.0; };
    const float nearest = static_cast<float>(c);
    if (below(nearest) == below(c) || nearest == c)
        return nearest;
    const float next = std::nextafter(nearest, c > nearest ? 2.0f : -1.0f);
    return below(next) == below(c) ? next : nearest;
}

// Writes a knob's normalised value c into its REAPER target.
void writeKnobTarget(const juce::ValueTree& knob, MediaTrack* track, double c)
{
    const int fx = knob[IDs::FX];
    const int param = knob[IDs::Param];
    const float single = static_cast<float>(c);
    if (knob.hasProperty(IDs::Item))
    {
        if (track == nullptr ||
            !ReaperApi::bound(ReaperApi::GetTrackMediaItem, ReaperApi::GetMediaItemTake,
                              ReaperApi::TakeFX_SetParamNormalized))
            return;
        auto* item = ReaperApi::GetTrackMediaItem(track, static_cast<int>(knob[IDs::Item]));
        auto* take = item != nullptr
                         ? ReaperApi::GetMediaItemTake(item, static_cast<int>(knob[IDs::Take]))
                         : nullptr;
        if (take != nullptr)
            ReaperApi::TakeFX_SetParamNormalized(take, fx, param, single);
        return;
    }
    if (track == nullptr)
        return;
    if (fx >= 0)
    {
        if (ReaperApi::bound(ReaperApi::TrackFX_SetParamNormalized))
            ReaperApi::TrackFX_SetParamNormalized(track, fx, param, single);
        return;
    }
    const int send = knob[IDs::Sendidx];
    const double gain = volumeRange.convertFrom0to1(juce::jlimit(0.0, 1.0, c));
    const double pan = 2.0 * c - 1.0;
    switch (param)
    {
    case DestinationKind::trackVolume:
        if (ReaperApi::bound(ReaperApi::SetTrackUIVolume))
            ReaperApi::SetTrackUIVolume(track, gain, false, false, 0);
        break;
    case DestinationKind::trackPan:
        if (ReaperApi::bound(ReaperApi::SetTrackUIPan))
            ReaperApi::SetTrackUIPan(track, pan, false, false, 0);
        break;
    case DestinationKind::sendVolume:
        if (ReaperApi::bound(ReaperApi::SetTrackSendUIVol))
            ReaperApi::SetTrackSendUIVol(track, send, gain, 0);
        break;
    case DestinationKind::sendPan:
        if (ReaperApi::bound(ReaperApi::SetTrackSendUIPan))
            ReaperApi::SetTrackSendUIPan(track, send, pan, 0);
        break;
    default:
        break;
    }
}

void setCarrierTouched(EventContext& context, const juce::String& nodeId, bool touched)
{
    if (auto* carrier = findCarrier(context.extension.carriers, nodeId))
        carrier->touched = touched;
}

bool isMacroOrLfo(const juce::String& nodeType)
{
    return nodeType == "macro" || nodeType == "lfo";
}

void changeLabel(EventContext& context, const juce::Identifier& group, const juce::var& payload)
{
    context.beginNamedTransaction("Label Change");
    auto node = context.findInGroup(group, readText(payload, "id"));
    if (node.isValid())
        node.setProperty(IDs::Text, readText(payload, "label"), &context.undoManager);
}

// A typed value is one undo step of its own, as a drag is: its undo gives
// back the value from before the typing and nothing else, and the value
// edit after it opens a step of its own too.
void beginTypedValueStep(EventContext& context)
{
    context.beginUnnamedTransaction();
    context.startNewTransactionOnNextChange = true;
}

} // namespace

namespace page_events
{
void onReactParamChanged(EventContext& context, const juce::var& payload)
{
    if (!numbersAreFinite(context, payload, {"val"}))
        return;
    beginGestureWrite(context);
    const auto parentId = readValue(payload, "parentId").toString();
    const bool isMacro = readText(payload, "nodeType") == "macro";
    auto node = isMacro ? context.findMacro(parentId) : context.findParam(parentId);
    if (node.isValid())
        node.setProperty(isMacro ? IDs::Value : IDs::BaseValue, readValue(payload, "val"),
                         &context.undoManager);
    // The page has shown its own value: the next batch states the node's
    // value again even when the tree kept another one.
    context.pageUpdates.sendInFullNext(parentId);
}

void onKnobValueTextInput(EventContext& context, const juce::var& payload)
{
    const auto parentId = readText(payload, "parentId");
    const auto rawText = readText(payload, "rawText");

    if (readText(payload, "nodeType") == "macro")
    {
        auto macro = context.findMacro(parentId);
        if (!macro.isValid())
            return;
        // Not a number: the value stays as it was, and nothing non-finite
        // reaches the tree.
        const auto v = typed_value::readTyped(rawText, nullptr, typed_value::Field::macro);
        if (!v)
            return tellNoNumber(rawText);
        beginTypedValueStep(context);
        macro.setProperty(IDs::Value, juce::jlimit(0.0, 1.0, *v), &context.undoManager);
        // A typed value is the user's edit, as a touch is: it reaches the
        // carrier's slider in every automation mode (the touch and latch
        // rules take a tree change made without a touch for one made
        // elsewhere and leave the slider, and the running macro, where it
        // was), as a restore of the state would have it.
        context.extension.paramLinkManager.macroValuesBroughtBack.addIfNotAlreadyThere(parentId);
        return;
    }

    auto knob = context.findParam(parentId);
    if (!knob.isValid())
        return;
    auto* track = knobTrack(knob[IDs::Track]);
    if (effectHasMoved(knob, track))
        return showConsoleMessage("The value typed, \"" + oneLine(rawText) +
                                  "\", was not set: the knob's effect has moved on its track "
                                  "and is not found again yet.");
    const typed_value::Display display(knobDisplay(knob, track));
    const auto v =
        typed_value::readTyped(rawText, &display,
                               isPanKind(knob[IDs::Param]) && static_cast<int>(knob[IDs::FX]) == -1
                                   ? typed_value::Field::pan
                                   : typed_value::Field::knob);
    if (!v)
        return tellNoNumber(rawText);
    // The value field shows the typed number already: nothing changes.
    // (Typed back unchanged, the field's text would otherwise move the knob
    // by the display's rounding.)
    if (knob.hasProperty(IDs::BaseValue))
        if (const auto shown = display.number(knob[IDs::BaseValue]);
            shown && *shown == comparable(*v))
            return;
    const bool fxParameter = static_cast<int>(knob[IDs::FX]) >= 0;
    // An effect's parameter whose display reads as a number takes the value
    // its display shows the typed number at; other parameters take the typed
    // number over the knob's user range, volumes and pans in their own units.
    auto normalised = fxParameter ? typed_value::valueDisplaying(display, *v) : std::nullopt;
    const bool foundByDisplay = normalised.has_value();
    if (!normalised)
        normalised = knobNormalised(knob, track, *v + 0.0); // a zero, without its sign
    if (!normalised)
        return;
    // An effect's parameter takes the value as a float: the base is what it
    // holds, so that the audio pass writes back that float and a reopened
    // project (whose saved text holds fewer digits than a double) lands on
    // the same side of the parameter's display rounding. A value found by
    // the display is such a float already.
    // Its undo gives the knob its base back, which the next audio pass writes
    // into the parameter, as after a drag.
    const double base = foundByDisplay ? *normalised
                        : fxParameter  ? heldAsFloat(knob, *normalised)
                                       : *normalised;
    // The base it has already: nothing changes. (Written into a modulated
    // parameter, it would be taken for an edit made in REAPER.)
    if (knob.hasProperty(IDs::BaseValue) && static_cast<double>(knob[IDs::BaseValue]) == base)
        return;
    beginTypedValueStep(context);
    knob.setProperty(IDs::BaseValue, base, &context.undoManager);
    // A knob the graph runs takes its base through the audio pass, which adds
    // the modulation and knows the write for its own: written here, the
    // parameter was read as an edit made in REAPER (the base less the
    // modulation), and an undo before the next pass did not reach it.
    if (!context.extension.paramLinkManager.handBase(parentId, base))
        writeKnobTarget(knob, track, *normalised);
}

void onRequestFacingValue(EventContext&, const juce::var&) {}

void onRequestTargetValue(EventContext& context, const juce::var& payload)
{
    const auto paramId = readText(payload, "paramId");
    const auto& manager = context.extension.paramLinkManager;
    const int count = std::min(manager.nodes.size(), manager.bindings.size());
    for (int i = 0; i < count; ++i)
    {
        if (manager.bindings[i]->tree["id"].toString() != paramId)
            continue;
        const auto& node = *manager.nodes[i];
        if ((node.type == ModulationNodeType::destination ||
             node.type == ModulationNodeType::macro) &&
            node.linkCount > 0)
            context.pageUpdates.modDepths.set(paramId, node.offset.get());
        return;
    }
}

void onRequestLfoModValues(EventContext& context, const juce::var& payload)
{
    const auto nodeId = readText(payload, "nodeId");
    for (const auto& link : context.extension.paramLinkManager.propertyLinks)
    {
        if (link.prop != IDs::freeRate && link.prop != IDs::morphValue)
            continue;
        if (link.targetProps.getParent()["id"].toString() != nodeId || link.lastApplied < -9999.0)
            continue;
        LfoPropPush push;
        push.nodeId = nodeId;
        push.prop = link.prop.toString();
        push.value = link.lastApplied;
        context.runInPage(timer_side_update::lfoPropScript(push));
    }
}

void onMacroLabelChanged(EventContext& context, const juce::var& payload)
{
    changeLabel(context, IDs::Macros, payload);
}

void onKnobLabelChanged(EventContext& context, const juce::var& payload)
{
    changeLabel(context, IDs::Params, payload);
}

void onParamEditStarted(EventContext& context, const juce::var& payload)
{
    gestureStarted(context);
    if (const auto nodeType = readText(payload, "nodeType"); isMacroOrLfo(nodeType))
        setCarrierTouched(context, readText(payload, "parentId"), true);
}

void onParamEditEnded(EventContext& context, const juce::var& payload)
{
    const auto parentId = readText(payload, "parentId");
    const auto nodeType = readText(payload, "nodeType");
    if (isMacroOrLfo(nodeType))
        setCarrierTouched(context, parentId, false);
    if (nodeType == "knob")
        endParamEdit(context.findParam(parentId));
    if (nodeType == "macro")
        if (const auto macro = context.findMacro(parentId); macro.isValid())
            for (const auto& entry : collectControlNodes(macro, isLinkEntry))
                endParamEdit(context.group(IDs::Params).getChildWithName(entry.getType()));
    gestureEnded(context);
}
} // namespace page_events
