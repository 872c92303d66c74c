/*
 * Completes armed MIDI learns from polled input. A non-empty id on the Extension means that learn
 * is armed, and runMidiLearn calls the handler for each such id. Handlers take events through
 * takeLearnEvent, which keeps one poll memory per instance. The macro learn then writes the node,
 * the carrier's sliders and the page, and disarms itself by clearing the id.
 */
#include "extension/midilearn/MidiLearn.h"
#include "modulation/undo/OutsideEdits.h"

#include "extension/instance/Extension.h"
#include "extension/slots/SlotTree.h"
#include "foundation/host/TrackByGuid.h"
#include "modulation/carriers/CarrierSliders.h"
#include "modulation/carriers/JsfxCarrierPaths.h"
#include "modulation/carriers/JsfxProjectFolder.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"
#include "pagechannel/host/PageRefresh.h"

namespace
{
// One past 127, the highest controller number a MIDI data byte can hold, so it cannot collide with
// a real controller.
constexpr int pitchBendController = 128;

// The macro's carrier on its slot track, looked up by the name REAPER loaded
// it by; nothing is added.
CarrierLocation findMacroCarrier(const Extension& extension, const juce::ValueTree& macro)
{
    const auto slot = slot_tree::slotsOf(extension.rootTree)
                          .getChildWithProperty(IDs::id, macro[IDs::selected_slot]);
    MediaTrack* track = findSlotTrack(slot);
    const auto fxName = carrierFxName(jsfxProjectFolder(), macro[IDs::id].toString());
    if (track == nullptr || fxName.isEmpty() || !ReaperApi::TrackFX_AddByName)
        return {};
    // The last argument 0 makes this a query: a missing effect gives a negative index, which sets
    // found to false.
    const int fx = ReaperApi::TrackFX_AddByName(track, fxName.toRawUTF8(), false, 0);
    return {track, fx, fx >= 0};
}

void writeMacroLearn(Extension& extension, juce::ValueTree macro)
{
    OutsideEdits::beginStep(extension.undoManager, "MIDI Learn");
    macro.setProperty(IDs::MidiCC, extension.learnedMidiCc, &extension.undoManager);
    macro.setProperty(IDs::MidiChannel, extension.learnedMidiChannel, &extension.undoManager);

    const auto at = findMacroCarrier(extension, macro);
    // Without a carrier the node still keeps what it learned, and the caller still disarms the
    // learn.
    if (!at.found)
        return;
    const TrimAutomationScope trim(at.track);
    setCarrierSlider(at, CarrierParam::midiCc, extension.learnedMidiCc);
    setCarrierSlider(at, CarrierParam::midiChannel, extension.learnedMidiChannel);
    // The carrier's MIDI input still holds what it held when the macro was
    // made (or the controller it followed before): the macro follows that
    // input from now on, so it starts from the macro's value, not a jump.
    setCarrierSlider(at, CarrierParam::midiInput, (double)macro[IDs::Value]);
}
} // namespace

void learnMacroController(Extension& extension)
{
    const auto event = takeLearnEvent(extension);
    if (!event)
        return;
    // The high nibble is the message kind, the low one the channel: 0xB3 gives 0xB, a control
    // change. Other kinds leave the learn armed.
    const int kind = event->status >> 4;
    if (kind != 0xB && kind != 0xE)
        return;
    // A pitch bend's first data byte is part of the bend amount, not a controller number, so the
    // constant replaces it.
    extension.learnedMidiCc = kind == 0xE ? pitchBendController : event->data;
    extension.learnedMidiChannel = event->channel;
    refreshPage(extension.pageUpdates.webView, "midiLearnUpdate");

    const auto macro =
        extension.macrosTree.getChildWithProperty(IDs::id, extension.midiLearnMacroId);
    if (!macro.isValid())
        return;
    writeMacroLearn(extension, macro);
    // Written without the undo manager, so undoing the step takes back the learned controller but
    // does not arm the learn again.
    extension.rootTree.setProperty(IDs::MidiLearnMacro, juce::String(), nullptr);
    extension.midiLearnMacroId.clear();
    refreshPage(extension.pageUpdates.webView, "midiLearnUpdate");
}

std::optional<LearnMidiEvent> takeLearnEvent(Extension& extension)
{
    // The braces bind references to the instance's own fields, so the poll's updates last until
    // the next tick.
    return takeRecentMidiEvent({extension.lastMidiEventTime, extension.lastMidiEventSequence});
}

void runMidiLearn(Extension& extension)
{
    if (extension.midiLearnMacroId.isNotEmpty())
        learnMacroController(extension);
    if (extension.noteLearnNodeId.isNotEmpty())
        learnTriggerNote(extension);
    if (extension.envCcLearnNodeId.isNotEmpty())
        learnEnvelopeController(extension);
    if (extension.morphCcLearnNodeId.isNotEmpty())
        learnMorphController(extension);
}
