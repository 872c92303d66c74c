#pragma once

// The bytes behind a GUID text, kept so that the audio thread can tell
// whether a REAPER object is still the one a destination was set up for
// without building or reading any string.
//
// The text form is the system's usual one: the 16 bytes in memory order,
// two upper-case hexadecimal digits each. The key matches a GUID exactly
// when that GUID's text would equal the text the key was set from:
// - 32 upper-case hex digits match the GUID with those bytes;
// - the empty text matches "no GUID" (a null GUID pointer);
// - any other text ("None", lower case, a cut text) matches nothing.

#include "reaper/ReaperTypes.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <cstring>

class GuidKey
{
public:
    GuidKey() = default;
    explicit GuidKey(const juce::String& text) { set(text); }
    GuidKey(const GuidKey&) = delete;
    GuidKey& operator=(const GuidKey&) = delete;

    // One writing thread (the message thread). A reader that overlaps a
    // change sees a mismatch, never a mix of the old and the new key.
    void set(const juce::String& text) noexcept;

    // Any thread; no allocation, no lock, never waits. Inline: the audio
    // pass asks it twice for every destination in every block.
    bool matches(const GUID* guid) const noexcept
    {
        const auto before = version.load(std::memory_order_acquire);
        const auto k = kind.load(std::memory_order_relaxed);
        const std::uint64_t first = firstHalf.load(std::memory_order_relaxed);
        const std::uint64_t second = secondHalf.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1u) != 0 || version.load(std::memory_order_relaxed) != before)
            return false;

        if (k == noGuid)
            return guid == nullptr;
        if (k != bytes || guid == nullptr)
            return false;
        std::uint64_t current[2];
        std::memcpy(current, guid, sizeof(current));
        return current[0] == first && current[1] == second;
    }

private:
    enum Kind : std::uint8_t
    {
        noGuid,
        bytes,
        nothing
    };

    void store(Kind newKind, std::uint64_t first, std::uint64_t second) noexcept;

    // A sequence lock: odd while set() runs, bumped twice per change.
    std::atomic<std::uint32_t> version{0};
    std::atomic<std::uint8_t> kind{noGuid};
    std::atomic<std::uint64_t> firstHalf{0};
    std::atomic<std::uint64_t> secondHalf{0};
};
