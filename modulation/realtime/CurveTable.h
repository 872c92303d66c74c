#pragma once

#include "modulation/realtime/CurveSampling.h"

#include <array>
#include <atomic>
#include <cstdint>

// The double-buffered curve of one LFO or envelope. The message thread builds
// a new curve into the table the audio thread is not reading and then flips
// the index; the audio thread samples whichever table the index names.
//
// Writer: one thread at a time (the message thread); never waits.
// Readers: any thread; never wait, never allocate.
//
// A write sequence counter closes the one window the index flip leaves open:
// a reader that took the index just before one flip may still be reading when
// the next build starts on that same table. The counter moves twice per build,
// so a reader that sees it advance by two or more while it read retries once
// and otherwise reports no value (the caller keeps its previous output).
class CurveTable
{
public:
    static constexpr int size = curveTableSize;

    // Both tables start as the rising ramp j / 1023, not yet ready.
    CurveTable();
    CurveTable(const CurveTable&) = delete;
    CurveTable& operator=(const CurveTable&) = delete;

    // Writer: copies samples into the inactive table, makes it the active one
    // and marks the curve ready.
    void publish(const CurveSamples& samples);

    // Readers.
    bool isReady() const { return tableReady.load(std::memory_order_acquire); }
    int getActiveTable() const { return activeTable.load(std::memory_order_acquire); }

    // The curve at position phase (0..1): the two neighbouring samples
    // interpolated linearly, or, across a jump of more than 0.5, the nearer
    // of the two. False when the curve is not ready or no consistent read
    // succeeded.
    bool lookup(float phase, float& value) const;

    // A consistent copy of the whole active table; false as lookup.
    bool copyActive(CurveSamples& out) const;

private:
    template <typename ReadFn> bool readConsistently(ReadFn&& read) const;

    std::array<std::array<std::atomic<float>, size>, 2> tables;
    std::atomic<int32_t> activeTable{0};
    std::atomic<bool> tableReady{false};
    std::atomic<uint32_t> writeSequence{0};
};
