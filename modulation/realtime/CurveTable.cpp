/*
 * Hands curves from one writer to concurrent readers through two tables of atomics. publish fills
 * the inactive table and flips the index, moving writeSequence before and after; lookup and
 * copyActive both go through readConsistently, which compares that counter around the read and
 * gives up after its last attempt.
 */
#include "modulation/realtime/CurveTable.h"

#include <cmath>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
constexpr int readAttempts = 2;

float interpolateWithJumps(float a, float b, float frac)
{
    // A fall from 1 to 0 stays a sharp edge: at frac 0.3 the result is 1, not 0.7.
    if (std::abs(b - a) > 0.5f)
        return frac < 0.5f ? a : b;
    return a + frac * (b - a);
}
} // namespace

CurveTable::CurveTable()
{
    for (auto& table : tables)
        for (int j = 0; j < size; ++j)
            table[(size_t)j].store((float)j / 1023.0f, relaxed);
}

void CurveTable::publish(const CurveSamples& samples)
{
    // Odd sequence: a build is writing. The read-modify-write keeps the
    // previous build's release sequence intact for readers that see it.
    writeSequence.fetch_add(1, relaxed);
    // Pairs with the readers' acquire fence: a reader that saw any sample stored below also sees
    // the count raised above.
    std::atomic_thread_fence(std::memory_order_release);

    const int target = 1 - activeTable.load(relaxed);
    auto& table = tables[(size_t)target];
    for (int j = 0; j < size; ++j)
        table[(size_t)j].store(samples[(size_t)j], relaxed);

    // Released after the samples, so a reader that takes the new index finds them written.
    activeTable.store(target, std::memory_order_release);
    tableReady.store(true, std::memory_order_release);
    writeSequence.fetch_add(1, std::memory_order_release);
}

template <typename ReadFn> bool CurveTable::readConsistently(ReadFn&& read) const
{
    if (!isReady())
        return false;

    for (int attempt = 0; attempt < readAttempts; ++attempt)
    {
        const uint32_t before = writeSequence.load(std::memory_order_acquire);
        const auto& table = tables[(size_t)activeTable.load(std::memory_order_acquire)];
        read(table);
        std::atomic_thread_fence(std::memory_order_acquire);
        // A read begun in mid-build at count 5 sees 6 when that build ends and 7 once the next
        // starts on its table, a difference of 2. Unsigned subtraction keeps this right when the
        // counter wraps.
        const uint32_t after = writeSequence.load(relaxed);
        // One step is a build finishing on the other table, harmless; two or
        // more mean a later build may have started on this one.
        if (after - before < 2)
            return true;
    }
    return false;
}

bool CurveTable::lookup(float phase, float& value) const
{
    float x = phase * 1023.0f;
    if (!std::isfinite(x))
        x = 0.0f;

    float result = 0.0f;
    const bool ok = readConsistently(
        [&](const auto& t)
        {
            if (x >= 1023.0f)
                result = t[1023].load(relaxed);
            else if (x <= -1.0f)
                result = t[0].load(relaxed);
            else
            {
                // Any x between -1 and 0 lands on index 0, and x below 1023 keeps i + 1 within the
                // table.
                const int i = (int)x; // toward zero
                const float a = t[(size_t)i].load(relaxed);
                const float b = t[(size_t)i + 1].load(relaxed);
                result = interpolateWithJumps(a, b, x - (float)i);
            }
        });
    if (ok)
        value = result;
    return ok;
}

bool CurveTable::copyActive(CurveSamples& out) const
{
    // Samples go straight into out, so after a false return it may hold a mix of curves.
    return readConsistently(
        [&](const auto& t)
        {
            for (int j = 0; j < size; ++j)
                out[(size_t)j] = t[(size_t)j].load(relaxed);
        });
}
