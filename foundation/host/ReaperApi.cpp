/*
 * Fills the shared function table by position, with names and entries in the same order, and reads
 * it back with a bounds check.
 */
#include "foundation/host/ReaperApi.h"

bool ReaperApi::bindAll(const std::function<void*(const char* name)>& lookUp)
{
    for (std::size_t i = 0; i < reaper::functionCount; ++i)
    {
        void* const function = lookUp(reaper::functionNames[i]);
        if (function == nullptr)
            return false;
        // Pairs with the acquire loads of readers on other threads.
        reaper_api::entries[i].store(function, std::memory_order_release);
    }
    return true;
}

void* ReaperApi::entry(std::size_t position)
{
    return position < reaper::functionCount
               ? reaper_api::entries[position].load(std::memory_order_acquire)
               : nullptr;
}
