#include "handlers/events/UndoEvents.h"

#include "extension/instance/Extension.h"
#include "extension/slots/SlotTrackVisibility.h"
#include "extension/slots/SlotTree.h"
#include "foundation/shared/Identifiers.h"
#include "extension/slots/AutomationModes.h"
#include "handlers/events/SlotEvents.h"
#include "extension/tree/TreeListenerSteps.h"
#include "modulation/carriers/CarrierEnvelope.h"
#include "modulation/modulators/ModulatorProps.h"

#include <algorithm>
#include <map>

// Undo and redo change the tree; what a step did in REAPER (slot tracks,
// their order and visibility, automation modes, the carriers' MIDI
// settings) is done again afterwards from the restored tree, chosen by the
// step's name; the bypass of the carriers' automation envelopes follows
// every node whose bypass the undo or redo changed, whatever its step.

namespace
{
juce::String slotTrackGuid(const juce::ValueTree& slot)
{
    return slot[IDs::TrackGUID].toString();
}

juce::StringArray slotTrackGuids(const juce::ValueTree& root)
{
    juce::StringArray guids;
    for (const auto& slot : slot_tree::slotsOf(root))
        guids.add(slotTrackGuid(slot));
    return guids;
}

void showSelectedSlot(EventContext& context)
{
    updateSlotTrackVisibility(context.root, context.root[IDs::selected_slot].toString());
}

void queueTrackDeletion(EventContext& context, const juce::String& guid)
{
    context.extension.paramLinkManager.pendingTrackDeletions.push_back(guid);
}

void restoreSlotTrackOrder(EventContext& context)
{
    applySlotTrackOrder(context.extension);
    showSelectedSlot(context);
}

// What the visibility of the slot tracks depends on: the selected slot and
// each slot's "always visible" mark.
juce::String visibilityKey(const juce::ValueTree& root)
{
    auto key = root[IDs::selected_slot].toString();
    for (const auto& slot : slot_tree::slotsOf(root))
        key << '\n' << slot[IDs::id].toString() << ' ' << slot[IDs::AlwaysVisible].toString();
    return key;
}

// Slots that an undo or redo took out hand their tracks over for deletion;
// slots it brought back keep theirs when the deletion is still pending (a
// track already gone is made anew, from the slot's settings, by the page's
// refresh).
void followSlotTracks(EventContext& context, const juce::StringArray& before)
{
    const auto after = slotTrackGuids(context.root);
    auto& pending = context.extension.paramLinkManager.pendingTrackDeletions;
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&after](const juce::String& guid)
                                 { return guid.isNotEmpty() && after.contains(guid); }),
                  pending.end());
    for (const auto& guid : before)
        if (!after.contains(guid))
            queueTrackDeletion(context, guid);
}

// Clearing the canvas replaces every slot: undo and redo swap the slots and
// their tracks back and reload the runtime state.
void repeatClearCanvas(EventContext& context, const juce::StringArray& before)
{
    followSlotTracks(context, before);
    context.extension.paramLinkManager.needsRebuild = true;
    showSelectedSlot(context);
    context.extension.requestStateReload();
}

// Each envelope's Props as they stand, by node id.
std::map<juce::String, juce::String> envelopeSettings(const juce::ValueTree& root)
{
    std::map<juce::String, juce::String> settings;
    for (const auto& node : root.getChildWithName(IDs::Macros))
        if (const auto props = node.getChildWithName(IDs::Props);
            props.getProperty(IDs::nodeMode).toString() == "ENV")
            settings[node[IDs::id].toString()] = props.toXmlString();
    return settings;
}

// An envelope's stages are kept twice: as the stage values in Props and as
// the places of its curve points, each place the sum of the stages before
// it. An undo gives back the values a step changed, and a stage's offset a
// link put in or took out without a step of its own shifts every later
// point: the points an undo gives back may then hold another envelope than
// the stage values do (a release's end point given back as it stood with
// the attack's offset in, the attack without it). The stage values are the
// ones given back each on its own: the curve of each envelope the undo or
// redo changed follows them, and its modulator reads it again.
void curvesFollowStagesGivenBack(EventContext& context,
                                 const std::map<juce::String, juce::String>& before)
{
    for (const auto& [id, settings] : envelopeSettings(context.root))
        if (const auto was = before.find(id); was == before.end() || was->second != settings)
            if (curveFollowsEnvelopeStages(findModulatorProps(context.root, id)))
                reloadModulatorFromProps(context.extension, id);
}

// Each node's automation bypass as the tree holds it, by node id.
std::map<juce::String, bool> automationBypasses(const juce::ValueTree& root)
{
    std::map<juce::String, bool> bypassed;
    for (const auto& node : root.getChildWithName(IDs::Macros))
        bypassed[node[IDs::id].toString()] = node[IDs::AutomationBypassed].toString() == "1";
    return bypassed;
}

// The bypass is kept twice: in the node and in the envelope of its carrier's
// value slider, which is REAPER's. An undo or redo that gave a node its
// bypass back gives it back to the envelope too (an envelope the node has
// not got is not made for it), so that the lane plays, or not, as it did
// before the step. A node the undo or redo took out or brought back is left
// to its carrier.
void envelopesFollowBypassGivenBack(EventContext& context,
                                    const std::map<juce::String, bool>& before)
{
    for (const auto& [id, bypassed] : automationBypasses(context.root))
        if (const auto was = before.find(id); was != before.end() && was->second != bypassed)
            if (auto* envelope = carrierValueEnvelope(context.extension.carriers, id, false))
                setEnvelopeBypassed(envelope, bypassed);
}

// The REAPER-side work both directions share; false for the names whose
// work differs between undo and redo.
bool repeatCommonWork(EventContext& context, const juce::String& step)
{
    if (step == "Automation Mode Change")
        applyAutomationModes(context.extension);
    else if (step == "MIDI Learn" || step == "MIDI Clear")
        context.extension.pushMidiLearnToJsfx();
    else if (step == "Reorder Slots")
        restoreSlotTrackOrder(context);
    else if (step == "slotSelected")
        showSelectedSlot(context);
    else
        return false;
    return true;
}

// The REAPER-side work of an undo or redo; `before` holds the slot tracks
// and `visibilityBefore` the visibility key from before it. A step that
// changed what the slot tracks' visibility depends on without a name for
// it (an "always visible" mark) shows the slots anew.
void repeatWork(EventContext& context, const juce::String& step, bool undo,
                const juce::StringArray& before, const juce::String& visibilityBefore)
{
    if (repeatCommonWork(context, step))
        return;
    if (step == "Clear Canvas")
        repeatClearCanvas(context, before);
    else if (step == "Add Slot" && undo)
    {
        // The slot the step added hands its track over; no other slot's goes.
        // A step takes the name begun last when its first change comes with
        // none begun (a refresh after the history was cleared is such an
        // "Add Slot" that adds no slot).
        followSlotTracks(context, before);
        showSelectedSlot(context);
        context.extension.requestStateReload();
    }
    else if (step == "Add Slot")
    {
        // A redo within the tick of the undo: the slot keeps its track,
        // whose deletion is still pending.
        followSlotTracks(context, before);
        showSelectedSlot(context);
    }
    else if (step == "Remove Slot" && undo)
    {
        followSlotTracks(context, before);
        showSelectedSlot(context);
    }
    else if (step == "Remove Slot")
    {
        followSlotTracks(context, before);
        context.extension.paramLinkManager.needsRebuild = true;
        showSelectedSlot(context);
        context.extension.requestStateReload();
    }
    else if (visibilityKey(context.root) != visibilityBefore)
        showSelectedSlot(context);
}
} // namespace

namespace page_events
{
void onRequestUndo(EventContext& context, const juce::var&)
{
    const auto step = context.undoManager.getUndoDescription();
    const auto before = slotTrackGuids(context.root);
    const auto visibilityBefore = visibilityKey(context.root);
    const auto envelopesBefore = envelopeSettings(context.root);
    const auto bypassesBefore = automationBypasses(context.root);
    auto& outsideEdits = context.extension.paramLinkManager.outsideEdits;
    outsideEdits.beforeUndoRedo();
    context.undoManager.undo();
    outsideEdits.afterUndoRedo();
    curvesFollowStagesGivenBack(context, envelopesBefore);
    envelopesFollowBypassGivenBack(context, bypassesBefore);
    repeatWork(context, step, true, before, visibilityBefore);
    context.fullRefresh("requestUndo");
}

void onRequestRedo(EventContext& context, const juce::var&)
{
    const auto step = context.undoManager.getRedoDescription();
    const auto before = slotTrackGuids(context.root);
    const auto visibilityBefore = visibilityKey(context.root);
    const auto envelopesBefore = envelopeSettings(context.root);
    const auto bypassesBefore = automationBypasses(context.root);
    auto& outsideEdits = context.extension.paramLinkManager.outsideEdits;
    outsideEdits.beforeUndoRedo();
    context.undoManager.redo();
    outsideEdits.afterUndoRedo();
    curvesFollowStagesGivenBack(context, envelopesBefore);
    envelopesFollowBypassGivenBack(context, bypassesBefore);
    repeatWork(context, step, false, before, visibilityBefore);
    context.fullRefresh("requestRedo");
}

void onRequestClearUndoHistory(EventContext& context, const juce::var&)
{
    context.undoManager.clearUndoHistory();
}
} // namespace page_events
