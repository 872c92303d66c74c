/*
 * Fills the tables of track and effect answers, each entry stamped with the number of the block
 * that asked. beginBlock has to run before the block's first lookup: raising the number makes
 * earlier entries stale without clearing them, and a lookup that finds a mismatch refills its
 * entry here.
 */
#include "modulation/realtime/BlockLookups.h"

#include "modulation/graph/DestinationLookup.h"
#include "foundation/host/ReaperApi.h"

#include <cstdint>

void BlockLookups::beginBlock() noexcept
{
    if (++block == 0)
    {
        // After 2^32 blocks: every entry's mark could match again.
        tracks.fill({});
        effects.fill({});
        block = 1;
    }
    countKnown = static_cast<bool>(ReaperApi::CountTracks);
    trackCount = countKnown ? ReaperApi::CountTracks(nullptr) : 0;
}

void BlockLookups::askForTrack(TrackAnswer& answer, int index) const noexcept
{
    // The rule of destinationTrack, with the count of this block.
    MediaTrack* found = nullptr;
    // With 3 tracks, index 3 means the master track just as -1 does.
    if (index == -1 || (countKnown && index == trackCount))
        found = ReaperApi::GetMasterTrack ? ReaperApi::GetMasterTrack(nullptr) : nullptr;
    else if (index >= 0 && ReaperApi::GetTrack)
        found = ReaperApi::GetTrack(nullptr, index);
    answer.block = block;
    answer.index = index;
    answer.track = found;
    answer.guid = trackGuidOf(found);
}

void BlockLookups::askForFxGuid(FxAnswer& answer, MediaTrack* track, int fx) const noexcept
{
    answer.block = block;
    answer.track = track;
    answer.fx = fx;
    answer.guid = trackFxGuidOf(track, fx);
}
