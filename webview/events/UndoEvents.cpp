#include "webview/events/UndoEvents.h"

#include "extension/instance/Extension.h"
#include "extension/slots/SlotTrackVisibility.h"
#include "extension/slots/SlotTree.h"
#include "plugin/shared/Identifiers.h"
#include "webview/events/AutomationModes.h"
#include "webview/events/SlotEvents.h"

// Undo and redo change the tree; what a step did in REAPER (slot tracks,
// their order and visibility, automation modes, the carriers' MIDI
// settings) is done again afterwards from the restored tree, chosen by the
// step's name.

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
} // namespace

namespace page_events
{
void onRequestUndo(EventContext& context, const juce::var&)
{
    const auto step = context.undoManager.getUndoDescription();
    // The step added the slot that is last now.
    const auto slots = slot_tree::slotsOf(context.root);
    const auto addedTrack = step == "Add Slot"
                                ? slotTrackGuid(slots.getChild(slots.getNumChildren() - 1))
                                : juce::String();

    context.undoManager.undo();

    if (!repeatCommonWork(context, step))
    {
        if (step == "Add Slot")
        {
            queueTrackDeletion(context, addedTrack);
            showSelectedSlot(context);
            context.extension.requestStateReload();
        }
        else if (step == "Remove Slot")
        {
            showSelectedSlot(context);
        }
    }
    context.fullRefresh("requestUndo");
}

void onRequestRedo(EventContext& context, const juce::var&)
{
    const auto step = context.undoManager.getRedoDescription();
    const auto before = step == "Remove Slot" ? slotTrackGuids(context.root) : juce::StringArray();

    context.undoManager.redo();

    if (!repeatCommonWork(context, step))
    {
        if (step == "Add Slot")
        {
            showSelectedSlot(context);
        }
        else if (step == "Remove Slot")
        {
            const auto after = slotTrackGuids(context.root);
            for (const auto& guid : before)
                if (!after.contains(guid))
                    queueTrackDeletion(context, guid);
            context.extension.paramLinkManager.needsRebuild = true;
            showSelectedSlot(context);
            context.extension.requestStateReload();
        }
    }
    context.fullRefresh("requestRedo");
}

void onRequestClearUndoHistory(EventContext& context, const juce::var&)
{
    context.undoManager.clearUndoHistory();
}
} // namespace page_events
