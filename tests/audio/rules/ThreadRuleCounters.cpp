#include "ThreadRuleCounters.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace
{
thread_local int watching = 0;
thread_local int insideReaper = 0;
thread_local thread_rules::Counts counts;

bool counting()
{
    return watching > 0 && insideReaper == 0;
}

template <typename Fn> Fn next(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

void* allocate(std::size_t size)
{
    if (counting())
        ++counts.allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (counting())
        ++counts.allocations;
    const auto a = static_cast<std::size_t>(alignment);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
} // namespace

namespace thread_rules
{
Watch::Watch()
{
    ++watching;
}
Watch::~Watch()
{
    --watching;
}
InsideReaper::InsideReaper()
{
    if (counting())
    {
        ++counts.reaperCalls;
        if (!denormalsAreFlushed())
            ++counts.reaperCallsWithDenormals;
    }
    ++insideReaper;
}
InsideReaper::~InsideReaper()
{
    --insideReaper;
}
bool denormalsAreFlushed()
{
#if defined(__SSE__)
    constexpr unsigned flushToZeroAndDenormalsAreZero = 0x8040;
    return (_mm_getcsr() & flushToZeroAndDenormalsAreZero) == flushToZeroAndDenormalsAreZero;
#else
    return true;
#endif
}

Counts countsOfThisThread()
{
    return counts;
}
} // namespace thread_rules

// ---- Allocation ----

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
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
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

// ---- Locks and files: counted, then passed on to the C library ----

extern "C"
{
    int pthread_mutex_lock(pthread_mutex_t* mutex)
    {
        static const auto real = next<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
        if (counting())
            ++counts.locks;
        return real(mutex);
    }

    int pthread_mutex_trylock(pthread_mutex_t* mutex)
    {
        static const auto real = next<int (*)(pthread_mutex_t*)>("pthread_mutex_trylock");
        if (counting())
            ++counts.locks;
        return real(mutex);
    }

    int open(const char* path, int flags, ...)
    {
        static const auto real = next<int (*)(const char*, int, ...)>("open");
        mode_t mode = 0;
        if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
        {
            va_list args;
            va_start(args, flags);
            mode = va_arg(args, mode_t);
            va_end(args);
        }
        if (counting())
            ++counts.fileCalls;
        return real(path, flags, mode);
    }

    FILE* fopen(const char* path, const char* mode)
    {
        static const auto real = next<FILE* (*)(const char*, const char*)>("fopen");
        if (counting())
            ++counts.fileCalls;
        return real(path, mode);
    }

    ssize_t read(int fd, void* buffer, size_t size)
    {
        static const auto real = next<ssize_t (*)(int, void*, size_t)>("read");
        if (counting())
            ++counts.fileCalls;
        return real(fd, buffer, size);
    }

    ssize_t write(int fd, const void* buffer, size_t size)
    {
        static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
        if (counting())
            ++counts.fileCalls;
        return real(fd, buffer, size);
    }
}
