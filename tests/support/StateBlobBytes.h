#pragma once

// Hand-made state blobs for the tests: the host's blob of a text (see
// platform/vst3host/StateBlob.h), with the length field free to lie.

#include "platform/vst3host/StateBlob.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace state_blob_bytes
{
inline void putLength(std::vector<std::uint8_t>& blob, std::uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        blob[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(length >> (8 * i));
}

// A blob of `text`; the length field holds `declaredLength` when given,
// otherwise the text's true length.
inline std::vector<std::uint8_t> make(std::string_view text,
                                      std::optional<std::uint32_t> declaredLength = {})
{
    auto blob = vst3host::stateBlobOf(std::string(text));
    if (declaredLength)
        putLength(blob, *declaredLength);
    return blob;
}

// The XML text of a well-formed blob (n bytes from offset 8), or nothing.
inline std::optional<std::string> textOf(const std::vector<std::uint8_t>& blob)
{
    if (blob.size() < 9 ||
        std::string_view(reinterpret_cast<const char*>(blob.data()), 4) != "VC2!")
        return {};
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= static_cast<std::uint32_t>(blob[static_cast<std::size_t>(4 + i)]) << (8 * i);
    if (length > blob.size() - 9)
        return {};
    return std::string(reinterpret_cast<const char*>(blob.data()) + 8, length);
}

// Text nested `depth` elements deep inside a "Ferrulo" root.
inline std::string nestedDocument(int depth)
{
    std::string text = "<Ferrulo>";
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text + "</Ferrulo>";
}
} // namespace state_blob_bytes
