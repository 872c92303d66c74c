#include "handlers/events/SlotEvents.h"

#include "extension/instance/Extension.h"
#include "extension/slots/SlotTrackVisibility.h"
#include "extension/slots/SlotTree.h"
#include "extension/tree/LinkEntries.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/shared/Identifiers.h"

#include <vector>

namespace
{
void showSlot(EventContext& context, const juce::String& slotId)
{
    updateSlotTrackVisibility(context.root, slotId);
}

// Takes out, through the undo manager and from the last to the first, every
// direct child of `group` that belongs to the slot `slotId`; `beforeEach`
// runs on each child first.
template <typename BeforeEach>
void removeSlotMembers(juce::ValueTree group, const juce::var& slotId, juce::UndoManager& undo,
                       BeforeEach&& beforeEach)
{
    if (!group.isValid())
        return;
    for (int i = group.getNumChildren() - 1; i >= 0; --i)
    {
        auto child = group.getChild(i);
        if (child[IDs::selected_slot] != slotId)
            continue;
        beforeEach(child);
        group.removeChild(child, &undo);
    }
}

// Removes the slot with its nodes, hands its track to the link manager for
// deletion and, when it was selected, selects its neighbour (the slot before
// it, or after it when it is first). Everything through the undo manager.
//
// The slot's macros, LFOs and envelopes go before its knobs, so the link
// entries under them leave with them and come back with them on undo; an
// entry elsewhere that still points at a knob of the slot is unlinked here,
// with undo, rather than by the instance's listener, which would do it
// without.
void removeSlot(EventContext& context, juce::ValueTree slot)
{
    auto& undo = context.undoManager;
    auto slots = slot.getParent();
    const auto slotId = slot[IDs::id];

    if (context.root[IDs::selected_slot].toString() == slotId.toString())
    {
        const int index = slots.indexOf(slot);
        const auto neighbour = slots.getChild(index > 0 ? index - 1 : 1);
        if (neighbour.isValid() && neighbour != slot)
        {
            const auto neighbourId = neighbour[IDs::id].toString();
            context.root.setProperty(IDs::selected_slot, neighbourId, &undo);
            showSlot(context, neighbourId);
        }
    }

    const auto macros = context.group(IDs::Macros);
    removeSlotMembers(macros, slotId, undo, [](const juce::ValueTree&) {});
    removeSlotMembers(context.group(IDs::Params), slotId, undo,
                      [&](const juce::ValueTree& knob)
                      {
                          if (macros.isValid())
                              removeTargetLinkEntries(macros, knob, &undo);
                      });
    removeSlotMembers(context.group(IDs::Comments), slotId, undo, [](const juce::ValueTree&) {});

    context.extension.paramLinkManager.pendingTrackDeletions.push_back(
        slot[IDs::TrackGUID].toString());
    slots.removeChild(slot, &undo);
}

// The slots of `copied` in the order `ids` names them; an id naming no slot
// is skipped and a slot named again stays at its first place. Slots the list
// leaves out follow in their old order, so none is lost from "Slots" while
// its nodes and track stay behind.
std::vector<juce::ValueTree> orderedSlots(const std::vector<juce::ValueTree>& copied,
                                          const juce::Array<juce::var>& ids)
{
    std::vector<juce::ValueTree> order;
    std::vector<bool> placed(copied.size(), false);
    for (const auto& id : ids)
        for (size_t k = 0; k < copied.size(); ++k)
            if (copied[k][IDs::id].toString() == id.toString())
            {
                if (!placed[k])
                    order.push_back(copied[k]);
                placed[k] = true;
                break;
            }
    for (size_t k = 0; k < copied.size(); ++k)
        if (!placed[k])
            order.push_back(copied[k]);
    return order;
}

} // namespace

void applySlotTrackOrder(Extension& extension)
{
    extension.syncSlotTrackOrder();
    if (ReaperApi::TrackList_AdjustWindows)
        ReaperApi::TrackList_AdjustWindows(false);
    if (ReaperApi::UpdateArrange)
        ReaperApi::UpdateArrange();
}

namespace page_events
{
void onSlotSelected(EventContext& context, const juce::var& payload)
{
    const auto& viewport = readValue(payload, "viewport");
    if (!numbersAreFinite(context, viewport, {"zoom", "x", "y"}, NumberPrecision::single))
        return;
    context.beginNamedTransaction("slotSelected");
    const auto slotId = readText(payload, "slotId");
    const auto previous = context.root[IDs::selected_slot].toString();

    auto left = context.findSlot(previous);
    if (left.isValid() && viewport.isObject() && !viewport.isArray())
    {
        // The page's viewport numbers are single precision.
        const auto single = [&viewport](const char* key)
        { return static_cast<double>(static_cast<float>(static_cast<double>(viewport[key]))); };
        left.setProperty(IDs::Zoom, single("zoom"), &context.undoManager);
        left.setProperty(IDs::PanX, single("x"), &context.undoManager);
        left.setProperty(IDs::PanY, single("y"), &context.undoManager);
    }

    showSlot(context, slotId);
    context.extension.parameterCapture.resetMapping();
    context.root.setProperty(IDs::selected_slot, slotId, &context.undoManager);
    context.fullRefresh("slotSelected");
}

void onAddSlot(EventContext& context, const juce::var&)
{
    context.beginNamedTransaction("Add Slot");
    const auto id = context.extension.createSlot();
    context.root.setProperty(IDs::selected_slot, id, &context.undoManager);
    showSlot(context, id);
    // The refresh gives the new slot its track.
    context.fullRefresh("addSlot");
}

void onSlotRemoved(EventContext& context, const juce::var& payload)
{
    context.beginNamedTransaction("Remove Slot");
    if (auto slot = context.findSlot(readText(payload, "slotId")); slot.isValid())
        removeSlot(context, slot);
    // The next timer tick rescans, orders the slot tracks, reloads the
    // runtime state and refreshes the page.
    context.extension.requestStateReload();
}

void onSlotRenamed(EventContext& context, const juce::var& payload)
{
    context.beginNamedTransaction("Rename Slot");
    // The instance's listener renames the slot's track.
    if (auto slot = context.findSlot(readText(payload, "slotId")); slot.isValid())
        slot.setProperty(IDs::Name, readText(payload, "name"), &context.undoManager);
}

void onSlotsReordered(EventContext& context, const juce::var& payload)
{
    context.beginNamedTransaction("Reorder Slots");
    const auto* ids = readValue(payload, "slotIds").getArray();
    auto slots = context.group(IDs::Slots);
    if (ids == nullptr || !slots.isValid())
        return;

    std::vector<juce::ValueTree> copied;
    for (const auto& slot : slots)
        copied.push_back(slot);
    for (int i = slots.getNumChildren() - 1; i >= 0; --i)
        slots.removeChild(i, &context.undoManager);
    for (const auto& slot : orderedSlots(copied, *ids))
        slots.appendChild(slot, &context.undoManager);

    applySlotTrackOrder(context.extension);
}

void onRefresh(EventContext& context, const juce::var&)
{
    // A temporary slot, selected, refreshed (which makes its track and
    // brings page, scan and slot tracks in step) and removed again; the
    // selection returns as it was. Every change joins the step in progress,
    // the selection's return too, so that a redo of that step ends on the
    // slot the user had rather than on the temporary slot's neighbour.
    const bool hadSelection = context.root.hasProperty(IDs::selected_slot);
    const auto previous = context.root[IDs::selected_slot];

    const auto id = context.extension.createSlot();
    context.root.setProperty(IDs::selected_slot, id, &context.undoManager);
    showSlot(context, id);
    context.fullRefresh("refresh");

    if (auto slot = context.findSlot(id); slot.isValid())
        removeSlot(context, slot);

    if (hadSelection)
        context.root.setProperty(IDs::selected_slot, previous, &context.undoManager);
    else
        context.root.removeProperty(IDs::selected_slot, &context.undoManager);
    showSlot(context, previous.toString());
    context.fullRefresh("refresh");
}
} // namespace page_events
