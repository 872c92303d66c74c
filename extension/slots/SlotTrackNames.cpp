#include "extension/slots/SlotTrackNames.h"

#include "plugin/host/TrackByGuid.h"
#include "plugin/host/TrackName.h"
#include "plugin/shared/Identifiers.h"
#include "plugin/host/ReaperApi.h"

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
