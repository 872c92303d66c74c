#pragma once

// What a watched thread does that the audio thread must not: allocate,
// lock a mutex, open, read or write a file. The counters are per thread and
// count only while the thread watches itself, and never inside REAPER (a
// REAPER call is not the plug-in's own work). The program that links
// ThreadRuleCounters.cpp has its global allocation functions and these C
// library entry points replaced; allocations are counted by the shared
// allocation counter, which the program links too.

#include "support/AllocationCounter.h"

#include <cstddef>

namespace thread_rules
{
struct Counts
{
    long allocations = 0;
    long locks = 0;
    long fileCalls = 0;
    // REAPER calls made while watching, and how many of them found
    // denormal numbers still enabled (flush-to-zero or denormals-are-zero
    // off).
    long reaperCalls = 0;
    long reaperCallsWithDenormals = 0;

    long total() const { return allocations + locks + fileCalls; }
};

// While one lives, the calling thread counts.
class Watch
{
public:
    Watch();
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
};

// Lives for the length of one REAPER call; nothing inside it counts.
// Wrapped around REAPER's functions (ReaperCallWrap.h) it is also where the
// floating-point mode of the caller is seen.
struct InsideReaper
{
    InsideReaper();
    ~InsideReaper();
    InsideReaper(const InsideReaper&) = delete;
    InsideReaper& operator=(const InsideReaper&) = delete;

    template <std::size_t, typename Result, typename... Args>
    static Result call(Result (*real)(Args...), Args... args)
    {
        const InsideReaper inside;
        return real(args...);
    }

private:
    allocation_counter::Pause pause;
};

// Whether this thread flushes denormal numbers (true where that cannot be
// told).
bool denormalsAreFlushed();

// This thread's counts so far (the totals of all its watches).
Counts countsOfThisThread();
} // namespace thread_rules
