#include "extension/midilearn/MidiLearnPush.h"
#include "foundation/shared/Identifiers.h"

#include "extension/instance/Extension.h"

#include "modulation/carriers/CarrierSliderAccess.h"
#include "modulation/carriers/CarrierSliders.h"
#include "modulation/modulators/EnvelopeShape.h"

namespace
{

// A controller learned onto an LFO's morph or an envelope's stage: the
// carrier alone holds it, and it follows the "MIDI Channel" slider too.
bool holdsMorphOrStageController(const ParamLinkJSFX& carrier)
{
    if (!carrier.isLfo)
        return false;
    const CarrierSliderAccess sliders(carrier);
    if (!carrier.isEnv)
        return sliders.controllerAssigned(CarrierParam::morphCc);
    for (int k = 0; k < envelopeStageCount; ++k)
        if (sliders.controllerAssigned(CarrierParam::envFirstStageCc + 2 * k))
            return true;
    return false;
}

// No controller for the node; the channel stays where a morph's or a
// stage's controller still reads it.
void writeNoController(const ParamLinkJSFX& carrier, const CarrierLocation& at)
{
    setCarrierSlider(at, CarrierParam::midiCc, -1);
    if (!holdsMorphOrStageController(carrier))
        setCarrierSlider(at, CarrierParam::midiChannel, 0);
}

void pushToCarrier(const juce::ValueTree& node, ParamLinkJSFX& carrier)
{
    const auto at = carrier.resolve();
    if (!at.found)
        return;
    TrimAutomationScope trim(at.track);
    if (node.hasProperty(IDs::MidiCC))
    {
        setCarrierSlider(at, CarrierParam::midiCc, static_cast<int>(node[IDs::MidiCC]));
        setCarrierSlider(at, CarrierParam::midiChannel, static_cast<int>(node[IDs::MidiChannel]));
        return;
    }
    writeNoController(carrier, at);
    carrier.lastMidiInput = 0.0;
}
} // namespace

void pushMidiLearnToCarriers(const juce::ValueTree& macros, const CarrierList& carriers)
{
    for (auto* carrier : carriers)
        if (const auto node = macros.getChildWithProperty(IDs::id, carrier->nodeId); node.isValid())
            pushToCarrier(node, *carrier);
}

void clearCarrierMidiLearn(ParamLinkJSFX& carrier)
{
    if (const auto at = carrier.resolve(); at.found)
    {
        const TrimAutomationScope trim(at.track);
        writeNoController(carrier, at);
    }
    carrier.lastMidiInput = 0.0;
}

void Extension::pushMidiLearnToJsfx()
{
    pushMidiLearnToCarriers(macrosTree, carriers);
}
