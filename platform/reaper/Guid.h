#pragma once

#include "reaper/ReaperTypes.h"

#include <string>

namespace simreaper
{
// A fresh random GUID (version 4 layout).
GUID makeGuid();

// REAPER's text form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
std::string guidToString(const GUID& g);

// Parses the braced form; false (and *out untouched) for malformed text.
bool parseGuid(const char* text, GUID* out);

// The 16 bytes in memory order as 32 upper-case hexadecimal digits, as
// plug-ins store a GUID; empty for null.
std::string guidBytesText(const GUID* guid);

bool operator==(const GUID& a, const GUID& b);
} // namespace simreaper
