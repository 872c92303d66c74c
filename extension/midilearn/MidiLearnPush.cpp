#include "extension/midilearn/MidiLearnPush.h"
#include "foundation/shared/Identifiers.h"

#include "extension/instance/Extension.h"

#include "modulation/carriers/CarrierSliders.h"

namespace
{

void writeNoController(const CarrierLocation& at)
{
    setCarrierSlider(at, CarrierParam::midiCc, -1);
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
    writeNoController(at);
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
        writeNoController(at);
    }
    carrier.lastMidiInput = 0.0;
}

void Extension::pushMidiLearnToJsfx()
{
    pushMidiLearnToCarriers(macrosTree, carriers);
}
