#pragma once

// REAPER's answers about where the project's tracks and track FX are, kept
// for one audio block: the destinations on one track ask for it and its
// GUID once a block, those on one effect for its GUID once. Nothing carries
// over to the next block, so no track pointer outlives the block REAPER
// handed it out in, and a project change between blocks is seen at once.
//
// The answers are those of destinationTrack, trackGuidOf and trackFxGuidOf
// (DestinationLookup.h). Audio thread only; fixed storage, no allocation.
// Two questions that share a table entry are both asked of REAPER, never
// mixed up.

#include "reaper/ReaperTypes.h"

#include <array>
#include <cstdint>

class BlockLookups
{
public:
    // A new block: forgets every answer and asks for the track count.
    void beginBlock() noexcept;

    // destinationTrack(index), and in `guid` its GUID record (null with no
    // track).
    MediaTrack* track(int index, const GUID*& guid) noexcept;

    // trackFxGuidOf(track, fx) for a track that track() gave in this block.
    const GUID* trackFxGuid(MediaTrack* track, int fx) noexcept;

private:
    struct TrackAnswer
    {
        std::uint32_t block = 0;
        int index = 0;
        MediaTrack* track = nullptr;
        const GUID* guid = nullptr;
    };

    struct FxAnswer
    {
        std::uint32_t block = 0;
        MediaTrack* track = nullptr;
        int fx = 0;
        const GUID* guid = nullptr;
    };

    MediaTrack* askForTrack(int index) const noexcept;

    std::uint32_t block = 0; // 0 marks an entry never filled
    bool countKnown = false;
    int trackCount = 0;
    std::array<TrackAnswer, 128> tracks{};
    std::array<FxAnswer, 512> effects{};
};
