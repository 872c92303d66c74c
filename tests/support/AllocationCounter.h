#pragma once

// Counts the allocations each thread makes. A test program that links
// AllocationCounter.cpp (the ferrulo_allocation_counter library) has its
// global allocation and deallocation functions replaced by ones that count
// and then use malloc and free; nothing else changes.

namespace allocation_counter
{
// The calling thread's allocations so far, leaving out those made while a
// Pause of this thread lived.
long ofThisThread() noexcept;

// While one lives, the calling thread's allocations are not counted.
class Pause
{
public:
    Pause() noexcept;
    ~Pause();
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;
};
} // namespace allocation_counter
