// MIDI learn for LFOs and envelopes: trigger notes, envelope-stage
// controllers and morph controllers.

#include "extension/instance/Extension.h"
#include "modulation/modulators/ModulatorLookup.h"
#include "extension/midilearn/MidiLearn.h"
#include "pagechannel/protocol/MidiLearnMessages.h"
#include "modulation/carriers/CarrierSliders.h"
#include "foundation/shared/Identifiers.h"
#include "pagechannel/protocol/PageUpdateBatch.h"
#include "modulation/modulators/EnvelopeShape.h"

namespace
{
bool isControlChange(const LearnMidiEvent& event)
{
    return (event.status & 0xF0) == 0xB0;
}

// The trigger range the node has now: both ends the note when the node is
// gone, 0 when it has no settings.
std::pair<int, int> triggerRangeOf(const Extension& extension, const juce::String& id, int note)
{
    const auto node = extension.macrosTree.getChildWithProperty(IDs::id, id);
    if (!node.isValid())
        return {note, note};
    const auto props = node.getChildWithName(IDs::Props);
    if (!props.isValid())
        return {0, 0};
    return {static_cast<int>(props[IDs::triggerMidiNoteLow]),
            static_cast<int>(props[IDs::triggerMidiNoteHigh])};
}

// The first LFO or envelope carrier of the node that passes `accepts`.
template <typename Accepts>
ParamLinkJSFX* findModulatorCarrier(const Extension& extension, const juce::String& id,
                                    Accepts&& accepts)
{
    for (auto* carrier : extension.carriers)
        if (carrier->nodeId == id && carrier->isLfo && accepts(*carrier))
            return carrier;
    return nullptr;
}

// Writes one set-up slider, resolving the carrier first, inside the bracket.
void writeSetupSlider(const ParamLinkJSFX& carrier, int param, int value)
{
    const auto at = carrier.resolve();
    if (!at.found)
        return;
    const TrimAutomationScope trim(at.track);
    setCarrierSlider(at, param, value);
}
} // namespace

void learnTriggerNote(Extension& extension)
{
    const auto event = takeLearnEvent(extension);
    if (!event || (event->status & 0xF0) != 0x90)
        return;
    const auto id = extension.noteLearnNodeId;
    const auto field = extension.noteLearnField;
    const int note = event->data;
    if (auto* node = firstModulatorNodeWithId(extension.modulatorNodes, id))
        node->setTriggerNoteRange(field, note, nullptr);
    const auto [low, high] = triggerRangeOf(extension, id, note);
    setJsfxNoteRange(extension.carriers, id, low, high);
    evaluateInPage(extension.pageUpdates.webView,
                   midiNoteDetectedScript(id, field, note, low, high));
    extension.noteLearnNodeId.clear();
    extension.noteLearnField.clear();
}

// The stage's controller goes only into an envelope carrier and only for a
// stage the envelope has: any other slider number would land on a note,
// gate or stage-value slider.
void learnEnvelopeController(Extension& extension)
{
    const auto event = takeLearnEvent(extension);
    if (!event || !isControlChange(*event))
        return;
    const auto id = extension.envCcLearnNodeId;
    const int stage = extension.envCcLearnStage;
    const int controller = event->data;
    const bool knownStage = stage >= 0 && stage < envelopeStageCount;
    auto* carrier =
        findModulatorCarrier(extension, id, [](const ParamLinkJSFX& c) { return c.isEnv; });
    if (carrier != nullptr && knownStage)
    {
        writeSetupSlider(*carrier, CarrierParam::envFirstStageCc + 2 * stage, controller);
        writeSetupSlider(*carrier, CarrierParam::midiChannel, event->channel);
    }
    evaluateInPage(extension.pageUpdates.webView, envCcLearnResultScript(id, stage, controller));
    extension.envCcLearnNodeId.clear();
    extension.envCcLearnStage = -1;
}

void learnMorphController(Extension& extension)
{
    const auto event = takeLearnEvent(extension);
    if (!event || !isControlChange(*event))
        return;
    const auto id = extension.morphCcLearnNodeId;
    const int controller = event->data;
    if (auto* carrier =
            findModulatorCarrier(extension, id, [](const ParamLinkJSFX& c) { return !c.isEnv; }))
    {
        setJsfxMorphCC(*carrier, controller);
        writeSetupSlider(*carrier, CarrierParam::midiChannel, event->channel);
    }
    evaluateInPage(extension.pageUpdates.webView, morphCcLearnResultScript(id, controller));
    extension.morphCcLearnNodeId.clear();
}
