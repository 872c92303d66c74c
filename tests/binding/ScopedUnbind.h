#pragma once

#include "foundation/host/ReaperApi.h"

// Puts another function (null: none) into one entry of the process-wide
// REAPER function table for the life of the object and restores the old
// value afterwards, so that a test can see how code behaves when REAPER lacks
// a function or answers differently.
class ScopedEntry
{
public:
    ScopedEntry(std::size_t entry, void* replacement)
        : position(entry), saved(reaper_api::entries[entry].exchange(replacement))
    {
    }
    ~ScopedEntry() { reaper_api::entries[position].store(saved); }
    ScopedEntry(const ScopedEntry&) = delete;
    ScopedEntry& operator=(const ScopedEntry&) = delete;

    // The function that was bound before.
    template <typename Fn> Fn original() const { return reinterpret_cast<Fn>(saved); }

private:
    std::size_t position;
    void* saved;
};

class ScopedUnbind : public ScopedEntry
{
public:
    explicit ScopedUnbind(std::size_t entry) : ScopedEntry(entry, nullptr) {}
};
