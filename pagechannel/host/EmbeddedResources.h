#pragma once

// The editor page and the two logos, built from page/ and compiled into the
// module, so the plug-in needs no file besides itself to show its editor.
//
// BinaryData::getNamedResource (name, size) answers a resource's bytes (with
// one zero byte after them that the size does not count) and its size, or
// nullptr and 0 for a null, empty or unknown name. A resource's name is its
// file name with every character that is not a letter or a digit replaced
// by '_'. The lookup compares a 32-bit hash of the name only.
#include <BinaryData.h>

namespace EmbeddedResources
{
inline constexpr const char* page = "index_html";
inline constexpr const char* productLogo = "Ferrulo_png";
inline constexpr const char* makerLogo = "Quorvel_White_png";
} // namespace EmbeddedResources
