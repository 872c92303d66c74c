#pragma once

#include <atomic>

// A scalar shared between the message thread and the audio thread where each
// side only needs the latest value, never an ordering against other data.
// Reads and writes are single relaxed atomic accesses: no lock, no fence, and
// no torn value on any platform where the type is lock-free.
template <typename T> class RelaxedAtomic
{
public:
    static_assert(std::atomic<T>::is_always_lock_free, "shared scalars must be lock-free");

    constexpr RelaxedAtomic(T initial = T{}) noexcept : value(initial) {}
    RelaxedAtomic(const RelaxedAtomic&) = delete;
    RelaxedAtomic& operator=(const RelaxedAtomic&) = delete;

    operator T() const noexcept { return value.load(std::memory_order_relaxed); }

    RelaxedAtomic& operator=(T newValue) noexcept
    {
        value.store(newValue, std::memory_order_relaxed);
        return *this;
    }

    T get() const noexcept { return value.load(std::memory_order_relaxed); }

private:
    std::atomic<T> value;
};
