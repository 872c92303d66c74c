#pragma once

// The state blob a JUCE plug-in hands its host: "VC2!", the XML's length in
// bytes (32 bits, little-endian), the XML text and a zero. A host builds
// one to give a plug-in a saved state, as a project file holds it. Inline,
// so that programs without the host (the tests' hand-made blobs) write the
// same bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace vst3host
{
inline std::vector<std::uint8_t> stateBlobOf(const std::string& xml)
{
    std::vector<std::uint8_t> blob{'V', 'C', '2', '!'};
    const auto length = static_cast<std::uint32_t>(xml.size());
    for (int shift = 0; shift < 32; shift += 8)
        blob.push_back(static_cast<std::uint8_t>(length >> shift));
    blob.insert(blob.end(), xml.begin(), xml.end());
    blob.push_back(0);
    return blob;
}

// The XML text of a blob; empty when the bytes are no such blob.
inline std::string xmlOfStateBlob(const std::vector<std::uint8_t>& blob)
{
    if (blob.size() < 9 || std::string(blob.begin(), blob.begin() + 4) != "VC2!")
        return {};
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < 4; ++i)
        length |= static_cast<std::uint32_t>(blob[4 + i]) << (8 * i);
    if (length == 0 || length > blob.size() - 8)
        return {};
    const std::string text(blob.begin() + 8, blob.begin() + 8 + length);
    return text.substr(0, text.find('\0'));
}
} // namespace vst3host
