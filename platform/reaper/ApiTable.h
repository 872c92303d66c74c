#pragma once

namespace simreaper
{
// The simulated implementation of a REAPER function by name, or null.
void* lookUpFunction(const char* name);
} // namespace simreaper
