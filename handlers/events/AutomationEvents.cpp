/*
 * Handles the page's messages about a node's automation. The mode and the bypass flag are tree
 * properties written through the undo manager, while lane visibility, bypass and points of the
 * envelope are changed directly in REAPER. Handlers that write to the tree end with a page
 * refresh.
 */
#include "handlers/events/AutomationEvents.h"

#include "extension/instance/Extension.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/shared/Identifiers.h"
#include "extension/slots/AutomationModes.h"
#include "modulation/carriers/CarrierEnvelope.h"

namespace
{
// Every point, whatever its time.
constexpr double allTimeStart = -1e15;
constexpr double allTimeEnd = 1e15;

// The result can be null, so each caller tests it before use.
TrackEnvelope* envelopeOf(EventContext& context, const juce::var& payload, bool create)
{
    return carrierValueEnvelope(context.extension.carriers, readText(payload, "macroId"), create);
}
} // namespace

namespace page_events
{
void onMacroAutomationChanged(EventContext& context, const juce::var& payload)
{
    context.beginNamedTransaction("Automation Mode Change");
    const auto node = context.findMacro(readText(payload, "macroId"));
    auto slot = context.findSlot(node[IDs::selected_slot].toString());
    if (slot.isValid())
        slot.setProperty(IDs::Automation, readText(payload, "mode"), &context.undoManager);
    // Has to follow the property write, because it passes on the modes stored in the slots.
    applyAutomationModes(context.extension);
    context.fullRefresh("macroAutomationChanged");
}

void onMacroAutomationBypassChanged(EventContext& context, const juce::var& payload)
{
    context.beginUnnamedTransaction();
    const bool bypassed = readBool(payload, "bypassed");
    if (auto node = context.findMacro(readText(payload, "macroId")); node.isValid())
        node.setProperty(IDs::AutomationBypassed, bypassed ? "1" : "0", &context.undoManager);
    // Nothing is created just to be bypassed; without an envelope the node still keeps the flag.
    if (auto* envelope = envelopeOf(context, payload, false))
        setEnvelopeBypassed(envelope, bypassed);
    context.fullRefresh("macroAutomationBypassChanged");
}

void onMacroAutomationLaneVisible(EventContext& context, const juce::var& payload)
{
    const bool visible = readBool(payload, "visible");
    // The flag doubles as the create argument: showing may create the envelope, hiding a missing
    // one does nothing.
    if (auto* envelope = envelopeOf(context, payload, visible))
        replaceInEnvelopeChunk(envelope, visible ? "VIS 0" : "VIS 1", visible ? "VIS 1" : "VIS 0");
}

void onMacroAutomationClear(EventContext& context, const juce::var& payload)
{
    auto* envelope = envelopeOf(context, payload, false);
    // The order matters: the API entries are function pointers, so they are tested before the
    // count is called.
    if (envelope == nullptr ||
        !ReaperApi::bound(ReaperApi::CountEnvelopePoints, ReaperApi::DeleteEnvelopePointRange) ||
        ReaperApi::CountEnvelopePoints(envelope) <= 0)
        return;
    ReaperApi::DeleteEnvelopePointRange(envelope, allTimeStart, allTimeEnd);
    replaceInEnvelopeChunk(envelope, "VIS 1", "VIS 0");
    // Tested apart from the others, since lacking it costs only the redraw and not the clearing.
    if (ReaperApi::UpdateArrange)
        ReaperApi::UpdateArrange();
}
} // namespace page_events
