#pragma once

// The process-wide table of REAPER functions, bound by name when the host
// hands over REAPER's interface, and shared by every plug-in instance.
//
// Call an entry like the function itself, after checking that it (and every
// other entry the step needs) is bound; skip the step when one is missing:
//
//     if (ReaperApi::bound(ReaperApi::GetTrack, ReaperApi::TrackFX_Show))
//         ReaperApi::TrackFX_Show(ReaperApi::GetTrack(nullptr, 0), 0, 3);
//
// Entries go from null to REAPER's entry point and are never cleared, so a
// checked entry stays callable. They are atomic because the audio thread
// reads them while another instance may be binding on the main thread.

#include "reaper/ReaperFunctions.h"

#include <atomic>
#include <cstddef>
#include <functional>

namespace reaper_api
{
// Position of each function in binding order, e.g. index::GetTrack.
namespace index
{
enum : std::size_t
{
#define FERRULO_REAPER_INDEX(name, ret, params) name,
    FERRULO_REAPER_FUNCTIONS(FERRULO_REAPER_INDEX)
#undef FERRULO_REAPER_INDEX
};
} // namespace index

inline std::atomic<void*> entries[reaper::functionCount]{};

// One entry of the table, typed as its REAPER function.
template <std::size_t Index, typename Pointer> class Function;

template <std::size_t Index, typename Result, typename... Args>
class Function<Index, Result (*)(Args...)>
{
public:
    using Pointer = Result (*)(Args...);

    Pointer get() const noexcept
    {
        return reinterpret_cast<Pointer>(entries[Index].load(std::memory_order_acquire));
    }
    explicit operator bool() const noexcept { return get() != nullptr; }
    Result operator()(Args... args) const { return get()(args...); }
};
} // namespace reaper_api

struct ReaperApi
{
#define FERRULO_REAPER_ENTRY(name, ret, params)                                                    \
    static constexpr reaper_api::Function<reaper_api::index::name, reaper::fn::name> name{};
    FERRULO_REAPER_FUNCTIONS(FERRULO_REAPER_ENTRY)
#undef FERRULO_REAPER_ENTRY

    // True when every given entry is bound.
    template <typename... Entries> static bool bound(const Entries&... required)
    {
        return (static_cast<bool>(required) && ...);
    }

    // Asks `lookUp` for each function in binding order and stores each answer,
    // stopping at the first name it answers with null; that entry and the ones
    // after it keep what they held. True when all were bound.
    static bool bindAll(const std::function<void*(const char* name)>& lookUp);

    // The entry point stored at a position in binding order (null while unbound).
    static void* entry(std::size_t position);
};
