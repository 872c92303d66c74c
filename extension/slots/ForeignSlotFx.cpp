/*
 * Goes through the effects on each slot's track and deletes those that neither carry the maker's
 * name nor match the GUID passed in.
 */
#include "extension/slots/ForeignSlotFx.h"

#include "foundation/host/GuidText.h"
#include "foundation/host/InstanceFxName.h"
#include "foundation/host/TrackByGuid.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/host/ReaperText.h"

namespace
{
bool isMakersFx(MediaTrack* track, int fx)
{
    char buffer[256] = {};
    ReaperApi::TrackFX_GetFXName(track, fx, buffer, sizeof(buffer));
    return isMakersFxName(textFromReaperBuffer(buffer, sizeof(buffer)));
}
} // namespace

void removeForeignSlotFx(const juce::ValueTree& slots, const juce::String& ownFxGuid)
{
    if (!ReaperApi::bound(ReaperApi::TrackFX_GetCount, ReaperApi::TrackFX_GetFXName,
                          ReaperApi::TrackFX_Delete))
        return;
    // Deleting an effect shifts the later ones down, so the walk runs backwards: after deleting 2
    // of 0 to 3, the next index is 1 and none is skipped. With an empty ownFxGuid the name alone
    // decides.
    for (const auto& slot : slots)
        if (MediaTrack* track = findSlotTrack(slot))
            for (int fx = ReaperApi::TrackFX_GetCount(track) - 1; fx >= 0; --fx)
                if (!isMakersFx(track, fx) &&
                    (ownFxGuid.isEmpty() || !trackFxGuidMatches(track, fx, ownFxGuid)))
                    ReaperApi::TrackFX_Delete(track, fx);
}
