#pragma once

// The simulated REAPER's implementations of the 99 API functions, one per
// entry of the shared list, with exactly the listed signatures.

#include "reaper/ReaperFunctions.h"

#include <string>

namespace simreaper::api
{
#define FERRULO_SIM_DECLARE(name, ret, params) ret name params;
FERRULO_REAPER_FUNCTIONS(FERRULO_SIM_DECLARE)
#undef FERRULO_SIM_DECLARE
} // namespace simreaper::api

namespace simreaper
{
// Copies text into a caller's (buffer, size) pair, truncated and
// NUL-terminated as REAPER does. Nothing happens without a buffer.
void copyOut(char* buffer, int size, const std::string& text);

// For the string functions that take no size ("...NeedBig" without a size).
// REAPER does not publish the capacity it assumes; the simulator writes at
// most this many bytes including the terminator, which is what the system
// passes.
constexpr int unsizedStringCapacity = 256;
} // namespace simreaper
