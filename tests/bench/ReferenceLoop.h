#pragma once

// A fixed piece of plain work timed in the same run as a benchmark, so that
// a figure can be given as a ratio to it: on a slower or busier machine both
// take longer and the ratio stays about where it was.
//
// The reference is one pass of a dependent chain of 100,000 multiply-adds
// over doubles (about 0.1 ms on a current desktop core).

#include <algorithm>
#include <chrono>
#include <functional>

namespace bench_reference
{
inline double referenceWork()
{
    volatile double seed = 1.0000001;
    double x = seed;
    for (int i = 0; i < 100000; ++i)
        x = x * 0.9999999 + 1e-7;
    return x;
}

// Seconds of one call of `work`: the fastest of `rounds` rounds of `repeats`
// calls each.
inline double secondsPerCall(const std::function<void()>& work, int repeats, int rounds = 5)
{
    double best = 1e9;
    for (int r = 0; r < rounds; ++r)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < repeats; ++i)
            work();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, std::chrono::duration<double>(elapsed).count() / repeats);
    }
    return best;
}

// Seconds of one reference pass, measured now.
inline double referenceSeconds()
{
    volatile double sink = 0.0;
    return secondsPerCall([&sink] { sink = sink + referenceWork(); }, 20);
}

// Interleaves `work` and the reference, so that both see the same machine:
// the ratio of their fastest times.
inline double ratioToReference(const std::function<void()>& work, int repeats)
{
    double workBest = 1e9;
    double referenceBest = 1e9;
    for (int r = 0; r < 5; ++r)
    {
        workBest = std::min(workBest, secondsPerCall(work, repeats, 1));
        referenceBest = std::min(referenceBest, referenceSeconds());
    }
    return workBest / referenceBest;
}
} // namespace bench_reference
