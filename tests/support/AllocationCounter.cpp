/*
 * Keeps a tally of allocations per thread by replacing the global operator new and delete. The
 * throwing forms share two helpers, the nothrow forms count for themselves, and frees leave the
 * tally alone. Nothing resets it, so a measurement is the difference between two readings on the
 * same thread.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local long allocations = 0;
// A depth, not a flag: with nested Pauses, counting resumes once the outermost ends.
thread_local int paused = 0;

void count() noexcept
{
    if (paused == 0)
        ++allocations;
}

void* allocate(std::size_t size)
{
    count();
    // malloc(0) may return null, which would look like exhausted memory here.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    count();
    const auto a = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a multiple of the alignment: 40 bytes at 32 become 64.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
} // namespace

namespace allocation_counter
{
long ofThisThread() noexcept
{
    return allocations;
}
Pause::Pause() noexcept
{
    ++paused;
}
Pause::~Pause()
{
    --paused;
}
} // namespace allocation_counter

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    count();
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    count();
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t a)
{
    return allocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a)
{
    return allocateAligned(size, a);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
// free also releases aligned_alloc's memory, so the alignment is not needed.
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
