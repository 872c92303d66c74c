#pragma once

#include "plugin/ReaperApi.h"

// Clears one entry of the process-wide REAPER function table for the life of
// the object and puts the old value back afterwards, so that a test can see
// how code behaves when REAPER lacks that function.
class ScopedUnbind
{
public:
    explicit ScopedUnbind(std::size_t position)
        : position(position), saved(reaper_api::entries[position].exchange(nullptr))
    {
    }
    ~ScopedUnbind() { reaper_api::entries[position].store(saved); }
    ScopedUnbind(const ScopedUnbind&) = delete;
    ScopedUnbind& operator=(const ScopedUnbind&) = delete;

private:
    std::size_t position;
    void* saved;
};
