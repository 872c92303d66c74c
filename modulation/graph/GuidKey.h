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

    // Any thread; no allocation, no lock, never waits.
    bool matches(const GUID* guid) const noexcept;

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
