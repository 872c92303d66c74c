/*
 * Turns page requests about one node into changes of three kinds of state: the learn id held by
 * the extension and mirrored on the root, the node's stored controller, and the capture's mapping
 * mode. Learning and mapping are toggles that bypass the undo manager, while clearing and flipping
 * each open a named step before their first tree write. The page is refreshed last, so it shows
 * the finished change.
 */
#include "handlers/events/MidiLearnEvents.h"

#include "extension/instance/Extension.h"
#include "extension/midilearn/MidiLearnPush.h"
#include "foundation/shared/Identifiers.h"
#include "pagechannel/host/PageRefresh.h"

namespace
{

// The learn handlers refresh through the instance's own reference to its
// page, as the timer's learn step does.
void refreshThroughInstance(EventContext& context, const juce::String& reason)
{
    refreshPage(context.extension.pageUpdates.webView, reason);
}
} // namespace

namespace page_events
{
void onMacroMidiLearn(EventContext& context, const juce::var& payload)
{
    const auto macroId = readText(payload, "macroId");
    auto& learning = context.extension.midiLearnMacroId;
    // With "macro1" learning, a second "macro1" leaves an empty id, while "macro2" takes over
    // directly.
    learning = learning != macroId ? macroId : juce::String();
    context.root.setProperty(IDs::MidiLearnMacro, learning, nullptr);
    refreshThroughInstance(context, "handleMidiLearn");
}

void onMacroMidiClear(EventContext& context, const juce::var& payload)
{
    const auto macroId = readText(payload, "macroId");
    // An unknown id opens no undo step and leaves the carriers alone, but the page is still
    // refreshed.
    if (auto macro = context.findMacro(macroId); macro.isValid())
    {
        context.beginNamedTransaction("MIDI Clear");
        // Last written first: undo puts them back in the order the learn
        // wrote them.
        macro.removeProperty(IDs::MidiChannel, &context.undoManager);
        macro.removeProperty(IDs::MidiCC, &context.undoManager);
        if (auto* carrier = findCarrier(context.extension.carriers, macroId))
            clearCarrierMidiLearn(*carrier);
    }
    refreshThroughInstance(context, "handleMidiClear");
}

void onMacroMapChanged(EventContext& context, const juce::var& payload)
{
    handleMacroMapChanged(context, payload);
}

void handleMacroMapChanged(EventContext& context, const juce::var& payload)
{
    const auto macroId = readText(payload, "macroId");
    auto& capture = context.extension.parameterCapture;
    // Must be read before resetMapping, which clears the state compared here.
    const bool sameMacroAgain = capture.mappingMode == 1 && capture.mappingMacroId == macroId;
    capture.resetMapping();
    if (!sameMacroAgain)
    {
        capture.mappingMode = 1;
        capture.mappingMacroId = macroId;
        capture.captureTouchedState();
    }
    context.fullRefresh("macroMapChanged");
}

void onMacroFlipChildren(EventContext& context, const juce::var& payload)
{
    auto macro = context.findMacro(readText(payload, "macroId"));
    if (!macro.isValid())
        return;
    context.beginNamedTransaction("Flip Children Direction");
    // Direct children only. A child without a Direction becomes true, and a second flip stores
    // false rather than removing the property.
    for (auto child : macro)
        if (!child.hasType(IDs::Props))
            child.setProperty(IDs::Direction, !static_cast<bool>(child[IDs::Direction]),
                              &context.undoManager);
    context.fullRefresh("macroFlipChildren");
}
} // namespace page_events
