#include "extension/slots/SlotTrackNames.h"

#include "foundation/host/TrackByGuid.h"
#include "foundation/host/TrackName.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"

juce::String slotTrackName(const juce::ValueTree& slot, int position)
{
    if (slot.hasProperty(IDs::Name))
        return slot[IDs::Name].toString();
    return "Slot " + juce::String(position + 1);
}

void renameSlotTracks(const juce::ValueTree& slots)
{
    if (!ReaperApi::bound(ReaperApi::GetTrack, ReaperApi::GetSetMediaTrackInfo_String))
        return;
    for (int i = 0; i < slots.getNumChildren(); ++i)
    {
        const auto slot = slots.getChild(i);
        MediaTrack* const track = findSlotTrack(slot);
        if (track == nullptr)
            continue;
        // Compared as stored: a name longer than a track name can hold would
        // otherwise be written again at every project change it causes.
        const auto wanted = storedTrackName(slotTrackName(slot, i));
        if (readTrackName(track) != wanted)
            setTrackName(track, wanted);
    }
}
