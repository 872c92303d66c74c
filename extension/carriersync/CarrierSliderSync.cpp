/*
 * Passes note gates, learned controller inputs and rates between the LFO and envelope carriers'
 * sliders and the model, once per call. Controller inputs and rates are compared with the value
 * remembered on the carrier, so one already passed on is not taken for a new edit. For each
 * carrier the controllers are followed before the rate slider, so a rate that a controller just
 * set is in "freeRate" when the slider is compared with it. The stage and morph sliders follow in
 * passes of their own, after all carriers have been through this one.
 */
#include "extension/carriersync/CarrierSliderSync.h"

#include "modulation/carriers/CarrierSliderAccess.h"
#include "modulation/carriers/CarrierSyncRules.h"
#include "extension/instance/Extension.h"
#include "modulation/modulators/ModulatorLookup.h"
#include "extension/pagemessages/EnvelopeAnchorsMessage.h"
#include "extension/pagemessages/LfoPropMessages.h"
#include "modulation/carriers/CarrierSliders.h"
#include "modulation/modulators/RateRules.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"
#include "modulation/modulators/EnvelopeShape.h"
#include "foundation/shared/ChangeThreshold.h"

#include <utility>

namespace
{
bool playbackStoppedOrPaused()
{
    // Without the REAPER function, playback counts as running, so the latch is kept.
    if (!ReaperApi::GetPlayState)
        return false;
    const int state = ReaperApi::GetPlayState();
    return state == 0 || state == 2;
}

void followNoteGate(Extension& extension, const ParamLinkJSFX& carrier,
                    const CarrierSliderAccess& sliders)
{
    const double gate =
        sliders.read(carrier.isEnv ? CarrierParam::envNoteGate : CarrierParam::lfoNoteGate, 0.0);
    auto* state = extension.modulationEngine.findState(carrier.nodeId);
    // The gate is published on every call, changed or not, and counts as open above 0.5.
    if (state != nullptr && (carrier.isEnv || state->triggerRetrig || state->triggerGate))
        state->publishCarrierGate(gate > 0.5);
}

void followStageControllers(Extension& extension, ParamLinkJSFX& carrier,
                            const CarrierSliderAccess& sliders)
{
    auto* node = firstModulatorNodeWithId(extension.modulatorNodes, carrier.nodeId);
    bool anyStageSet = false;
    for (int k = 0; k < envelopeStageCount; ++k)
    {
        // Each stage's controller number and input take two neighbouring parameters, hence the
        // step of 2: stage 3 has its controller at envFirstStageCc + 6.
        if (!sliders.controllerAssigned(CarrierParam::envFirstStageCc + 2 * k))
            continue;
        const double v = sliders.read(CarrierParam::envFirstStageMidiIn + 2 * k, 0.0);
        auto& last = carrier.lastStageMidiIn[(size_t)k];
        // The remembered input stays put while a move is too small, so slow drift adds up: from
        // 0.5000, an input of 0.5006 is ignored, but 0.5012 then passes the 0.001 threshold.
        if (!changedBeyondThreshold(v, last))
            continue;
        last = v;
        if (node != nullptr)
        {
            setStageFromReaper(extension.paramLinkManager.outsideEdits, carrier, *node, k, v);
            anyStageSet = true;
        }
    }
    // anyStageSet is raised only with a node at hand, so node is not null here. Several stages
    // moved in one tick share one message.
    if (anyStageSet)
        sendEnvAnchors(extension.pageUpdates, node->id, node->anchors);
}

void followMorphController(Extension& extension, ParamLinkJSFX& carrier,
                           const CarrierSliderAccess& sliders)
{
    if (!sliders.controllerAssigned(CarrierParam::morphCc))
        return;
    const double v = sliders.read(CarrierParam::morphMidiIn, carrier.lastMorphMidiIn);
    if (!changedBeyondThreshold(v, carrier.lastMorphMidiIn))
        return;
    carrier.lastMorphMidiIn = v;
    // The Morph slider is not written here; syncMorphSliders compares it with the new "morphValue"
    // later in the same tick.
    setMorphFromReaper(extension, carrier, v);
}

// The rate controller picks a division of a synced LFO's current row; the
// page hears of a division of another length.
void followSyncedDivision(Extension& extension, const ParamLinkJSFX& carrier, double v)
{
    auto* state = extension.modulationEngine.findState(carrier.nodeId);
    if (state == nullptr || !state->synced)
        return;
    const auto division = syncDivisionFor(v, carrier.props[IDs::rate].toString());
    const double previous = state->barsPerCycle;
    // The reciprocal turns cycles per bar into bars per cycle: 4 cycles per bar give 0.25. The
    // running state takes it in any case; only the page's message depends on the threshold.
    const double barsPerCycle = 1.0 / static_cast<double>(cyclesPerBarFor(division));
    state->barsPerCycle = barsPerCycle;
    if (changedBeyondThreshold(barsPerCycle, previous))
        sendRateDivision(extension.pageUpdates, carrier.nodeId, division);
}

// A free rate REAPER set, by the rate slider or the controller learned onto
// it: kept as REAPER's edit.
void setFreeRate(Extension& extension, ParamLinkJSFX& carrier, double v)
{
    // The old value must be read before the write, since the note below needs both. The null undo
    // manager keeps the write out of the undo history.
    const auto before = carrier.props[IDs::freeRate];
    if (carrier.props.isValid())
        carrier.props.setProperty(IDs::freeRate, v, nullptr);
    extension.paramLinkManager.outsideEdits.note(carrier.props, IDs::freeRate, before,
                                                 carrier.props[IDs::freeRate]);
    extension.pageUpdates.values.set(carrier.nodeId, v);
}

void followRateController(Extension& extension, ParamLinkJSFX& carrier,
                          const CarrierSliderAccess& sliders)
{
    if (!carrier.node.hasProperty(IDs::MidiCC))
        return;
    const double v = sliders.read(CarrierParam::midiInput, carrier.lastMidiInput);
    if (!changedBeyondThreshold(v, carrier.lastMidiInput))
        return;
    carrier.lastMidiInput = v;
    // lastValue is left alone on purpose of the comparison in syncRateSlider, which then sees the
    // model as changed and decides whether the slider takes the new rate.
    setFreeRate(extension, carrier, v);
    // Envelope carriers have isLfo set as well, so isEnv must be ruled out to reach LFOs alone.
    if (carrier.isLfo && !carrier.isEnv &&
        firstModulatorNodeWithId(extension.modulatorNodes, carrier.nodeId) != nullptr)
        followSyncedDivision(extension, carrier, v);
}

// Compares slider and "freeRate" with lastValue, the rate last exchanged. With lastValue 2, slider
// 2 and "freeRate" 3, only the model has changed; if the rules choose modelToSlider, lastValue and
// the slider both become 3 and the next tick finds nothing to do.
void syncRateSlider(Extension& extension, ParamLinkJSFX& carrier,
                    const CarrierSliderAccess& sliders)
{
    const double s = sliders.read(CarrierParam::value, carrier.lastValue);
    const double m = carrier.props[IDs::freeRate];
    // This must come before freeRateSync, which is given the latch.
    if (playbackStoppedOrPaused())
        carrier.latched = false;
    SliderSituation situation;
    situation.automationMode = sliders.automationMode();
    situation.touched = carrier.touched;
    // A rate moved on either side, however little, is an edit: the user's in
    // the tree, REAPER's (the user there, its automation) on the slider. The
    // side that did not move takes it, so the rate the instance runs is the
    // one a restore runs.
    situation.sliderChanged = movedAtAll(s, carrier.lastValue);
    situation.modelChanged = m != carrier.lastValue;
    situation.controllerLearned = carrier.node.hasProperty(IDs::MidiCC);
    // A rate an undo or redo gave back reaches the slider in every mode (the
    // touch and latch rules would leave the slider at the undone rate, which
    // then plays back into the node).
    const bool broughtBack = std::exchange(carrier.rateBroughtBack, false);
    // The flag is used up even when the model did not change; the usual rules then decide. When it
    // did change, freeRateSync is not called at all.
    switch (broughtBack && situation.modelChanged ? SliderSync::modelToSlider
                                                  : freeRateSync(situation, carrier.latched))
    {
    case SliderSync::modelToSlider:
        carrier.lastValue = m;
        sliders.write(CarrierParam::value, m);
        break;
    case SliderSync::sliderToModel:
        // Taking the slider's rate as the exchanged one keeps the "freeRate" written next from
        // looking like a model edit on the following tick.
        carrier.lastValue = s;
        setFreeRate(extension, carrier, s);
        break;
    case SliderSync::none:
        break;
    }
}
} // namespace

void syncCarrierControllersAndRates(Extension& extension)
{
    for (auto* carrier : extension.carriers)
    {
        if (carrier->nodeId.startsWith("macro"))
            continue;
        const CarrierSliderAccess sliders(*carrier);
        if (carrier->isLfo)
            followNoteGate(extension, *carrier, sliders);
        if (carrier->isLfo && carrier->isEnv)
            followStageControllers(extension, *carrier, sliders);
        if (carrier->isLfo && !carrier->isEnv)
            followMorphController(extension, *carrier, sliders);
        followRateController(extension, *carrier, sliders);
        syncRateSlider(extension, *carrier, sliders);
    }
}

void syncCarrierSlidersWithModel(Extension& extension)
{
    // This pass has to run first: it clears the latch that the stage and morph rules read, and
    // puts learned controllers' values into the model before the sliders are compared with it.
    syncCarrierControllersAndRates(extension);
    syncEnvelopeStageSliders(extension);
    syncMorphSliders(extension);
}
