#include "modulation/realtime/BlockLookups.h"

#include "modulation/graph/DestinationLookup.h"
#include "plugin/host/ReaperApi.h"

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

MediaTrack* BlockLookups::askForTrack(int index) const noexcept
{
    // The rule of destinationTrack, with the count of this block.
    if (index == -1 || (countKnown && index == trackCount))
        return ReaperApi::GetMasterTrack ? ReaperApi::GetMasterTrack(nullptr) : nullptr;
    if (index < 0 || !ReaperApi::GetTrack)
        return nullptr;
    return ReaperApi::GetTrack(nullptr, index);
}

MediaTrack* BlockLookups::track(int index, const GUID*& guid) noexcept
{
    auto& answer = tracks[static_cast<unsigned>(index + 1) % tracks.size()];
    if (answer.block != block || answer.index != index)
    {
        answer.block = block;
        answer.index = index;
        answer.track = askForTrack(index);
        answer.guid = trackGuidOf(answer.track);
    }
    guid = answer.guid;
    return answer.track;
}

const GUID* BlockLookups::trackFxGuid(MediaTrack* track, int fx) noexcept
{
    // Tracks are records of some dozens of bytes or more: the address bits
    // above the lowest few tell them apart.
    const auto address = reinterpret_cast<std::uintptr_t>(track);
    const auto slot = ((address >> 4) * 8u + static_cast<std::uintptr_t>(fx)) % effects.size();
    auto& answer = effects[slot];
    if (answer.block != block || answer.track != track || answer.fx != fx)
    {
        answer.block = block;
        answer.track = track;
        answer.fx = fx;
        answer.guid = trackFxGuidOf(track, fx);
    }
    return answer.guid;
}
