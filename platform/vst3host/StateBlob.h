#pragma once

// The state blob a JUCE plug-in hands its host: "VC2!", the XML's length in
// bytes (32 bits, little-endian), the XML text and a zero. A host builds
// one to give a plug-in a saved state, as a project file holds it.

#include <cstdint>
#include <string>
#include <vector>

namespace vst3host
{
std::vector<std::uint8_t> stateBlobOf(const std::string& xml);

// The XML text of a blob; empty when the bytes are no such blob.
std::string xmlOfStateBlob(const std::vector<std::uint8_t>& blob);
} // namespace vst3host
