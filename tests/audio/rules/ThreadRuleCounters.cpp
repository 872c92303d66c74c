/*
 * Replaces C library entry points for locks and files with functions that tally a call and then
 * forward it to the next definition of the same name. The tallies are thread-local, so no lock
 * guards them. Counting is on while a thread holds at least one Watch and is not inside an
 * InsideReaper. Allocations aren't tallied call by call but read as a difference between two
 * values of the allocation counter.
 */
#include "ThreadRuleCounters.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>

#include <cstdarg>
#include <cstdio>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace
{
thread_local int watching = 0;
thread_local int insideReaper = 0;
thread_local thread_rules::Counts counts;
// The thread's allocation count when its outermost watch began.
thread_local long allocationsAtWatch = 0;

bool counting()
{
    return watching > 0 && insideReaper == 0;
}

template <typename Fn> Fn next(const char* name)
{
    // RTLD_NEXT searches past this program's own definition; an ordinary lookup could find the
    // wrapper again and recurse without end.
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// Allocations counted since the outermost watch began; none inside REAPER,
// where the allocation counter is paused.
long allocationsThisWatch()
{
    return watching > 0 ? allocation_counter::ofThisThread() - allocationsAtWatch : 0;
}
} // namespace

namespace thread_rules
{
Watch::Watch()
{
    // Nested watches keep the outermost starting figure, so allocations made before an inner watch
    // aren't lost.
    if (watching++ == 0)
        allocationsAtWatch = allocation_counter::ofThisThread();
}
Watch::~Watch()
{
    // Must precede the decrement, since allocationsThisWatch() returns 0 once no watch is left.
    // Starting at 100 and ending at 107 adds 7.
    if (watching == 1)
        counts.allocations += allocationsThisWatch();
    --watching;
}
InsideReaper::InsideReaper()
{
    // Tested before insideReaper is raised, so a REAPER call nested in another adds nothing.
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
    auto now = counts;
    // Added to the copy only: the running watch adds the same allocations to counts when it ends.
    now.allocations += allocationsThisWatch();
    return now;
}
} // namespace thread_rules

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
        // The mode argument exists only with these flags. O_TMPFILE spans several bits, including
        // O_DIRECTORY's, hence the comparison with the whole mask.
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
