#pragma once

#include <atomic>

// Keeps two threads out of shared data without either one waiting: each side
// owns one flag, raises it, then tests the other's, and lowers its own again
// when the other is up. Both steps are sequentially consistent, so of two
// sides that overlap at least one sees the other's flag: they can both back
// off, but never both go ahead.
namespace graph_handshake
{
// True when the caller may go ahead; `own` then stays raised until leave().
inline bool tryEnter(std::atomic<bool>& own, const std::atomic<bool>& other) noexcept
{
    own.exchange(true, std::memory_order_seq_cst);
    if (!other.load(std::memory_order_seq_cst))
        return true;
    own.exchange(false, std::memory_order_seq_cst);
    return false;
}

inline void leave(std::atomic<bool>& own) noexcept
{
    own.exchange(false, std::memory_order_seq_cst);
}
} // namespace graph_handshake
