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
    // track). Inline, as trackFxGuid: asked for every destination in every
    // block, and answered from the table but for the first time.
    MediaTrack* track(int index, const GUID*& guid) noexcept
    {
        TrackAnswer& answer = tracks[static_cast<unsigned>(index + 1) % tracks.size()];
        if (answer.block != block || answer.index != index)
            askForTrack(answer, index);
        guid = answer.guid;
        return answer.track;
    }

    // trackFxGuidOf(track, fx) for a track that track() gave in this block.
    const GUID* trackFxGuid(MediaTrack* track, int fx) noexcept
    {
        // Tracks are records of some dozens of bytes or more: the address
        // bits above the lowest few tell them apart.
        const auto address = reinterpret_cast<std::uintptr_t>(track);
        const auto slot = ((address >> 4) * 8u + static_cast<std::uintptr_t>(fx)) % effects.size();
        FxAnswer& answer = effects[slot];
        if (answer.block != block || answer.track != track || answer.fx != fx)
            askForFxGuid(answer, track, fx);
        return answer.guid;
    }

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

    // Fill an entry from REAPER.
    void askForTrack(TrackAnswer& answer, int index) const noexcept;
    void askForFxGuid(FxAnswer& answer, MediaTrack* track, int fx) const noexcept;

    std::uint32_t block = 0; // 0 marks an entry never filled
    bool countKnown = false;
    int trackCount = 0;
    std::array<TrackAnswer, 128> tracks{};
    std::array<FxAnswer, 512> effects{};
};
