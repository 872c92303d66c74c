#pragma once

// Wraps the REAPER functions a simulated REAPER hands out, so that a test or
// a benchmark can tell the work done inside REAPER from its own. A policy
// type runs each call:
//
//     struct Policy
//     {
//         // index: the function's position in binding order
//         // (reaper_api::index::GetTrack and so on)
//         template <std::size_t index, typename Result, typename... Args>
//         static Result call(Result (*real)(Args...), Args... args);
//     };

#include "foundation/host/ReaperApi.h"

#include <cstring>

namespace reaper_call_wrap
{
template <typename Policy, std::size_t Index, typename Pointer> struct Entry;

template <typename Policy, std::size_t Index, typename Result, typename... Args>
struct Entry<Policy, Index, Result (*)(Args...)>
{
    static inline Result (*original)(Args...) = nullptr;

    static Result call(Args... args) { return Policy::template call<Index>(original, args...); }
};

// The wrapped entry point for `name` around `real`; null stays null, and
// names outside the function list are handed back unwrapped.
template <typename Policy> void* wrap(const char* name, void* real)
{
    if (real == nullptr)
        return nullptr;
#define FERRULO_WRAP_ENTRY(fname, ret, params)                                                     \
    if (std::strcmp(name, #fname) == 0)                                                            \
    {                                                                                              \
        using E = Entry<Policy, reaper_api::index::fname, reaper::fn::fname>;                      \
        E::original = reinterpret_cast<reaper::fn::fname>(real);                                   \
        return reinterpret_cast<void*>(&E::call);                                                  \
    }
    FERRULO_REAPER_FUNCTIONS(FERRULO_WRAP_ENTRY)
#undef FERRULO_WRAP_ENTRY
    return real;
}
} // namespace reaper_call_wrap
