#include "modulation/carriers/CarrierAttach.h"

#include "foundation/host/GuidText.h"
#include "modulation/carriers/CarrierSliderAccess.h"
#include "modulation/carriers/CarrierSliders.h"
#include "foundation/shared/ConsoleMessage.h"
#include "modulation/carriers/JsfxCarrierPaths.h"
#include "modulation/carriers/JsfxCarrierWriter.h"
#include "modulation/carriers/JsfxProjectFolder.h"
#include "modulation/graph/NodeSlot.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"

#include <memory>

namespace
{
// The slot track as the project scan knows it; null when the slot has no
// track yet or the scan does not hold it.
MediaTrack* scannedSlotTrack(const ProjectScan& scan, const juce::String& trackGuid)
{
    if (trackGuid.isEmpty() || !ReaperApi::GetTrack)
        return nullptr;
    const int position = findScanPositionByGuid(scan, trackGuid);
    return position < 0 ? nullptr : ReaperApi::GetTrack(nullptr, position);
}

// Adds the carrier effect to the track, or finds the one of that name
// already there, with its floating window hidden. -1 when REAPER adds
// nothing; REAPER is not asked for a file or FX name that cannot exist.
int addCarrierEffect(MediaTrack* track, const juce::File& script, const juce::String& fxName)
{
    if (script == juce::File() || fxName.isEmpty() || !ReaperApi::TrackFX_AddByName)
        return -1;
    const int fx = ReaperApi::TrackFX_AddByName(track, fxName.toRawUTF8(), false, 1);
    if (fx >= 0 && ReaperApi::TrackFX_Show)
        ReaperApi::TrackFX_Show(track, fx, 2);
    return fx;
}

void writeLearnedController(const juce::ValueTree& node, const CarrierLocation& at)
{
    if (!node.hasProperty(IDs::MidiCC) && !node.hasProperty(IDs::MidiChannel))
        return;
    const TrimAutomationScope trim(at.track);
    if (node.hasProperty(IDs::MidiCC))
        setCarrierSlider(at, CarrierParam::midiCc, (int)node[IDs::MidiCC]);
    if (node.hasProperty(IDs::MidiChannel))
        setCarrierSlider(at, CarrierParam::midiChannel, (int)node[IDs::MidiChannel]);
}

// The value slider as the timer side goes on to write it: a macro's value
// as it is (the graph runs the macro at what its slider holds, so a restored
// macro runs at the very value the live one does), an LFO's rate narrowed to
// single precision as the slider synchronisation writes it.
void writeValueSlider(ParamLinkJSFX& carrier, double value)
{
    carrier.lastValue = value;
    const auto at = carrier.resolve();
    if (at.found)
        setCarrierValueSlider(at, carrier.isLfo ? (double)(float)value : value);
}

void writeStageSliders(ParamLinkJSFX& carrier, const CarrierLocation& at)
{
    for (std::size_t k = 0; k < carrier.stageValues.size(); ++k)
    {
        const float v = (float)(double)carrier.props.getProperty(
            *IDs::envStages[k], ParamLinkJSFX::defaultStageValues[k]);
        setCarrierSlider(at, CarrierParam::envFirstStageValue + (int)k, v);
        carrier.stageValues[k] = v;
    }
}

void writeModulatorSliders(ParamLinkJSFX& carrier, const CarrierLocation& at)
{
    carrier.props = carrier.node.getChildWithName(IDs::Props);
    if (!carrier.props.isValid())
        return;
    writeValueSlider(carrier, (double)carrier.props.getProperty(IDs::freeRate, 0.0));
    carrier.isEnv = carrier.props.getProperty(IDs::nodeMode, "LFO").toString() == "ENV";

    const TrimAutomationScope trim(at.track);
    // The trigger note range of the node, an LFO's as an envelope's: a carrier
    // made anew for a node that has one (its delete undone, a paste) would
    // otherwise gate on the script's full range.
    writeCarrierNoteRange(carrier, (int)carrier.props.getProperty(IDs::triggerMidiNoteLow, 0),
                          (int)carrier.props.getProperty(IDs::triggerMidiNoteHigh, 127));
    if (carrier.isEnv)
        writeStageSliders(carrier, at);
    else
    {
        const float morph = (float)(double)carrier.props.getProperty(IDs::morphValue, 0.0);
        setCarrierSlider(at, CarrierParam::morph, morph);
        carrier.lastMorph = morph;
    }
}

// The controller inputs of an LFO or envelope carrier as they stand when it
// is taken on. A carrier already in the project (one reopened, or found again
// by name) holds the last values its controllers sent, which the instance
// that saved it followed then, and the user may have set the rate, morph or
// stage by hand since: only a controller that moves after this is followed.
// A carrier just added holds the script's defaults.
void takeControllerInputs(ParamLinkJSFX& carrier)
{
    const CarrierSliderAccess sliders(carrier);
    carrier.lastMidiInput = sliders.read(CarrierParam::midiInput, carrier.lastMidiInput);
    if (!carrier.isEnv)
    {
        carrier.lastMorphMidiIn = sliders.read(CarrierParam::morphMidiIn, carrier.lastMorphMidiIn);
        return;
    }
    for (size_t k = 0; k < carrier.lastStageMidiIn.size(); ++k)
        carrier.lastStageMidiIn[k] = sliders.read(CarrierParam::envFirstStageMidiIn + 2 * (int)k,
                                                  carrier.lastStageMidiIn[k]);
}

// The first sliders of a carrier just added and found at `at`.
void writeInitialSliders(ParamLinkJSFX& carrier, const juce::ValueTree& node,
                         const CarrierLocation& at)
{
    writeLearnedController(node, at);
    carrier.node = node;
    if (carrier.isLfo)
    {
        writeModulatorSliders(carrier, at);
        takeControllerInputs(carrier);
    }
    else
        writeValueSlider(carrier, (double)node.getProperty(IDs::Value, 0.0));
}
} // namespace

CarrierAttachResult attachCarrier(const juce::ValueTree& node, const juce::ValueTree& root,
                                  CarrierList& carriers, const ProjectScan& projectScan)
{
    const auto id = node.getProperty(IDs::id).toString();
    if (auto* existing = findCarrier(carriers, id))
        return {existing};

    const auto trackGuid = slotTrackGuidOf(root, node);
    MediaTrack* track = scannedSlotTrack(projectScan, trackGuid);
    if (track == nullptr)
    {
        showConsoleMessage("Cannot attach JSFX for " + id + ": slot track not found (will retry)");
        return {nullptr, true};
    }

    const auto folder = jsfxProjectFolder();
    const auto script = writeCarrierScriptIfMissing(folder, node);
    const int fx = addCarrierEffect(track, script, carrierFxName(folder, id));
    if (fx < 0)
    {
        showConsoleMessage("Cannot attach JSFX for " + id + ": FX creation failed");
        return {};
    }

    auto carrier = std::make_unique<ParamLinkJSFX>(trackGuid, id, trackFxGuidHex(track, fx),
                                                   script.getFullPathName(),
                                                   node.getType().toString().startsWith("LFO"));
    const auto at = carrier->resolve();
    if (at.found)
        writeInitialSliders(*carrier, node, at);
    else
        showConsoleMessage("JSFX attach failed: could not resolve track/FX for " + id);
    return {carriers.add(carrier.release())};
}
