#pragma once

#include <atomic>

// The flag half of a value-and-flag pair that carries one number between the
// message thread and the audio thread. The writer stores the value first and
// then raises the flag; the reader takes the flag and, when it was raised,
// reads the value, which is then at least as new as the one stored before
// the raise.
class HandOverFlag
{
public:
    HandOverFlag() = default;
    HandOverFlag(const HandOverFlag&) = delete;
    HandOverFlag& operator=(const HandOverFlag&) = delete;

    void raise() noexcept { raised.store(true, std::memory_order_release); }
    void clear() noexcept { raised.store(false, std::memory_order_relaxed); }
    bool isRaised() const noexcept { return raised.load(std::memory_order_acquire); }

    // Lowers the flag and tells whether it was raised.
    bool take() noexcept { return raised.exchange(false, std::memory_order_acq_rel); }

private:
    std::atomic<bool> raised{false};
};
