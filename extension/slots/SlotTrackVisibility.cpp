/*
 * Derives each slot track's visibility from the slot's own properties and the id passed in, then
 * writes it for both REAPER views.
 */
#include "extension/slots/SlotTrackVisibility.h"

#include "extension/slots/SlotTree.h"
#include "foundation/host/TrackByGuid.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"

void updateSlotTrackVisibility(const juce::ValueTree& root, const juce::String& selectedSlotId)
{
    const auto slots = slot_tree::slotsOf(root);
    if (!slots.isValid())
        return;
    if (ReaperApi::SetMediaTrackInfo_Value)
        for (const auto& slot : slots)
            if (MediaTrack* track = findSlotTrack(slot))
            {
                // The id compared is the argument, not the root's "selected_slot", so a caller can
                // pass a selection the tree does not hold yet.
                const bool visible = slot[IDs::AlwaysVisible].toString() == "1" ||
                                     slot[IDs::id].toString() == selectedSlotId;
                ReaperApi::SetMediaTrackInfo_Value(track, "B_SHOWINTCP", visible ? 1 : 0);
                ReaperApi::SetMediaTrackInfo_Value(track, "B_SHOWINMIXER", visible ? 1 : 0);
            }
    // Runs once after the loop, so one layout update covers all the tracks.
    if (ReaperApi::TrackList_AdjustWindows)
        ReaperApi::TrackList_AdjustWindows(false);
}
