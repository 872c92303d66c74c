#pragma once

#include <string>
#include <string_view>

namespace ferrulo::browser
{
// A fresh secret for one browser instance: 32 lower-case hexadecimal digits
// (128 bits) from the operating system's random source.
std::string makeAccessToken();

// Compares a presented token with the expected one in time that does not
// depend on where they differ.
bool tokensMatch(std::string_view presented, std::string_view expected);
} // namespace ferrulo::browser
