// The second and third passes of the slider synchronisation: envelope stage
// values and LFO morph positions.

#include "modulation/carriers/CarrierSliderAccess.h"
#include "extension/carriersync/CarrierSliderSync.h"
#include "modulation/carriers/CarrierSyncRules.h"
#include "extension/instance/Extension.h"
#include "modulation/modulators/ModulatorLookup.h"
#include "extension/pagemessages/EnvelopeAnchorsMessage.h"
#include "extension/pagemessages/LfoPropMessages.h"
#include "modulation/carriers/CarrierSliders.h"
#include "modulation/graph/GraphTreeNames.h"
#include "modulation/modulators/EnvelopeShape.h"
#include "modulation/timerside/PropertyLinkRelease.h"
#include "foundation/shared/ChangeThreshold.h"
#include "foundation/shared/Identifiers.h"

#include <utility>

namespace
{
float stageValueOf(const ModulatorNode& node, int stage)
{
    const float values[envelopeStageCount] = {node.envDelay, node.envAttack,  node.envHold,
                                              node.envDecay, node.envSustain, node.envRelease};
    return values[stage];
}

// True when a property link drives the stage `stage` of the envelope `nodeId`.
// A bypassed link drives nothing: it gave the stage back as it was bypassed.
bool linkDrivesStage(const ParamLinkManager& manager, const juce::String& nodeId, int stage)
{
    for (const auto& link : manager.propertyLinks)
        if (envelopeStageOf(link.prop) == stage &&
            !(bool)link.linkEntry.getProperty(IDs::Bypass, false) &&
            GraphTreeNames::idOf(link.targetProps.getParent()) == nodeId)
            return true;
    return false;
}

// True when the slider moved the stage. A stage an undo or redo gave back
// (`broughtBack`) reaches the slider in every mode; the touch and latch rules
// would leave the slider at the undone stage, which then plays back into the
// envelope. A stage a link drives is left to the rules: its link's offset
// stays off the slider there, and the stage the undo read back from the
// tree has not had that offset again yet.
bool syncStage(ParamLinkJSFX& carrier, ModulatorNode& node, const CarrierSliderAccess& sliders,
               int automationMode, bool broughtBack, int k, OutsideEdits& outsideEdits)
{
    const int param = CarrierParam::envFirstStageValue + k;
    auto& exchanged = carrier.stageValues[(size_t)k];
    const double s = sliders.read(param, exchanged);
    const double m = stageValueOf(node, k);
    SliderSituation situation;
    situation.automationMode = automationMode;
    situation.touched = carrier.touched;
    // Moves of either side count however small (a short drag, a slider
    // nudged in REAPER); below the rounding of a float stage they are the
    // same value.
    situation.sliderChanged = movedAtAll(s, exchanged);
    situation.modelChanged = movedAtAll(m, exchanged);
    situation.controllerLearned =
        situation.modelChanged && sliders.controllerAssigned(CarrierParam::envFirstStageCc + 2 * k);
    switch (broughtBack && situation.modelChanged ? SliderSync::modelToSlider
                                                  : stageSync(situation, carrier.latched))
    {
    case SliderSync::modelToSlider:
        exchanged = m;
        sliders.write(param, m);
        return false;
    case SliderSync::sliderToModel:
        exchanged = s;
        setStageFromReaper(outsideEdits, carrier, node, k, s);
        return true;
    case SliderSync::none:
        break;
    }
    return false;
}

void syncMorph(Extension& extension, ParamLinkJSFX& carrier)
{
    const CarrierSliderAccess sliders(carrier);
    const double s = sliders.read(CarrierParam::morph, carrier.lastMorph);
    // The morph as the tree holds it, as a restore reads it (the node holds
    // it in single precision).
    const double m = carrier.props.getProperty(IDs::morphValue, 0.0);
    SliderSituation situation;
    situation.automationMode = sliders.automationMode();
    situation.touched = carrier.touched;
    situation.sliderChanged = movedAtAll(s, carrier.lastMorph);
    situation.modelChanged = movedAtAll(m, carrier.lastMorph);
    switch (morphSync(situation, carrier.latched))
    {
    case SliderSync::modelToSlider:
        carrier.lastMorph = m;
        sliders.write(CarrierParam::morph, m);
        break;
    case SliderSync::sliderToModel:
        carrier.lastMorph = s;
        setMorphFromReaper(extension, carrier, s);
        break;
    case SliderSync::none:
        break;
    }
}
} // namespace

void syncEnvelopeStageSliders(Extension& extension)
{
    for (auto* carrier : extension.carriers)
    {
        if (!carrier->isLfo || !carrier->isEnv)
            continue;
        auto& manager = extension.paramLinkManager;
        auto* node = firstModulatorNodeWithId(extension.modulatorNodes, carrier->nodeId);
        // No envelope to read the stages from yet (a state reload, as an
        // undo of a slot's addition asks for, took every modulator away until
        // the graph's rebuild on this tick): stages an undo gave back in the
        // same burst wait for the next tick, which has the envelope again.
        if (node == nullptr)
            continue;
        const bool broughtBack = std::exchange(carrier->stagesBroughtBack, false);
        const CarrierSliderAccess sliders(*carrier);
        const int mode = sliders.automationMode();
        bool changed = false;
        for (int k = 0; k < envelopeStageCount; ++k)
            changed = syncStage(*carrier, *node, sliders, mode,
                                broughtBack && !linkDrivesStage(manager, node->id, k), k,
                                manager.outsideEdits) ||
                      changed;
        if (changed)
            sendEnvAnchors(extension.pageUpdates, node->id, node->anchors);
    }
}

void setMorphFromReaper(Extension& extension, ParamLinkJSFX& carrier, double value)
{
    // The tree's listener hands the morph to the running LFO.
    const auto before = carrier.props[IDs::morphValue];
    if (carrier.props.isValid())
        carrier.props.setProperty(IDs::morphValue, value, nullptr);
    extension.paramLinkManager.outsideEdits.note(carrier.props, IDs::morphValue, before,
                                                 carrier.props[IDs::morphValue]);
    sendMorphValue(extension.pageUpdates, carrier.nodeId, value);
}

void setStageFromReaper(OutsideEdits& outsideEdits, const ParamLinkJSFX& carrier,
                        ModulatorNode& node, int stage, double value)
{
    const auto& property = *IDs::envStages[(size_t)stage];
    const auto before = carrier.props[property];
    node.setEnvelopeStage(stage, static_cast<float>(value));
    outsideEdits.note(carrier.props, property, before, carrier.props[property]);
}

void syncMorphSliders(Extension& extension)
{
    for (auto* carrier : extension.carriers)
        if (carrier->isLfo && !carrier->isEnv &&
            firstModulatorNodeWithId(extension.modulatorNodes, carrier->nodeId) != nullptr)
            syncMorph(extension, *carrier);
}
