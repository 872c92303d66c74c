/*
 * Walks the current project's tracks in order, comparing GUID text or pointers; REAPER is asked
 * again on each call, so no track pointer or position is kept between calls.
 */
#include "foundation/host/TrackByGuid.h"
#include "foundation/shared/Identifiers.h"

#include "foundation/host/GuidText.h"
#include "foundation/host/ReaperApi.h"

MediaTrack* findTrackByGuid(const juce::String& guid)
{
    if (guid.isEmpty() || !ReaperApi::bound(ReaperApi::GetTrack, ReaperApi::CountTracks))
        return nullptr;
    const int count = ReaperApi::CountTracks(nullptr);
    for (int i = 0; i < count; ++i)
        if (MediaTrack* track = ReaperApi::GetTrack(nullptr, i))
            if (trackGuidMatches(track, guid))
                return track;
    return nullptr;
}

MediaTrack* findSlotTrack(const juce::ValueTree& slot)
{
    // A slot without the property yields an empty text, which the search answers with null.
    return findTrackByGuid(slot[IDs::TrackGUID].toString());
}

int trackIndexOf(MediaTrack* track)
{
    if (track == nullptr || !ReaperApi::bound(ReaperApi::GetTrack, ReaperApi::CountTracks))
        return -1;
    const int count = ReaperApi::CountTracks(nullptr);
    // GetTrack does not return the master track, so that one gives -1.
    for (int i = 0; i < count; ++i)
        if (ReaperApi::GetTrack(nullptr, i) == track)
            return i;
    return -1;
}
