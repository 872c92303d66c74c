#pragma once

#include <string>
#include <string_view>

// Appends the standard Base64 text of `bytes` (A-Z a-z 0-9 + /, "="
// padding, no line breaks).
void appendBase64(std::string& out, std::string_view bytes);
