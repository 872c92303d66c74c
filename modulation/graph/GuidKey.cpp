/*
 * Turns a GUID text into two 64-bit halves and publishes them through atomics for matches() to
 * compare. Parsing works on local bytes and is finished before store() begins, so readers are
 * turned away only during a handful of stores. A text that does not parse still replaces the old
 * key.
 */
#include "modulation/graph/GuidKey.h"

#include "foundation/host/GuidText.h"

#include <cstring>

namespace
{
int upperHexDigit(juce::juce_wchar c) noexcept
{
    if (c >= '0' && c <= '9')
        return (int)(c - '0');
    if (c >= 'A' && c <= 'F')
        return (int)(c - 'A') + 10;
    return -1;
}

// The 16 bytes of a GUID text, or false when the text is not exactly 32
// upper-case hex digits.
bool parseGuidText(const juce::String& text, unsigned char (&out)[sizeof(GUID)]) noexcept
{
    if (text.length() != guidTextLength)
        return false;
    auto p = text.getCharPointer();
    for (std::size_t i = 0; i < sizeof(GUID); ++i)
    {
        // Two statements, because each call advances `p` and the high digit comes first: "7F"
        // gives 7 * 16 + 15 = 127.
        const int high = upperHexDigit(p.getAndAdvance());
        const int low = upperHexDigit(p.getAndAdvance());
        if (high < 0 || low < 0)
            return false;
        out[i] = (unsigned char)(high * 16 + low);
    }
    return true;
}

struct Halves
{
    std::uint64_t first = 0;
    std::uint64_t second = 0;
};

// memcpy works for bytes of any alignment. The halves take the machine's byte order, as in
// matches(), so they serve for equality only.
Halves halvesOf(const void* sixteenBytes) noexcept
{
    Halves h;
    std::memcpy(&h.first, sixteenBytes, sizeof(h.first));
    std::memcpy(&h.second, static_cast<const unsigned char*>(sixteenBytes) + sizeof(h.first),
                sizeof(h.second));
    return h;
}
} // namespace

// matches() and halvesOf() copy exactly two 64-bit words.
static_assert(sizeof(GUID) == 2 * sizeof(std::uint64_t));

void GuidKey::set(const juce::String& text) noexcept
{
    unsigned char parsed[sizeof(GUID)];
    if (text.isEmpty())
        store(noGuid, 0, 0);
    else if (!parseGuidText(text, parsed))
        store(nothing, 0, 0);
    else
    {
        const auto h = halvesOf(parsed);
        store(bytes, h.first, h.second);
    }
}

void GuidKey::store(Kind newKind, std::uint64_t first, std::uint64_t second) noexcept
{
    // A relaxed read is enough with a single writer. From version 4, readers meet 5 during the
    // change and 6 after it; two writers at once could break this odd and even pattern.
    const auto v = version.load(std::memory_order_relaxed);
    version.store(v + 1, std::memory_order_relaxed);
    // Orders the odd version before the new values: a reader that picks up a new half also sees
    // the changed version at its second look.
    std::atomic_thread_fence(std::memory_order_release);
    kind.store(newKind, std::memory_order_relaxed);
    firstHalf.store(first, std::memory_order_relaxed);
    secondHalf.store(second, std::memory_order_relaxed);
    // Release, so that a reader that acquires this even version also sees the kind and both halves
    // stored before it.
    version.store(v + 2, std::memory_order_release);
}
