#include "platform/vst3host/StateBlob.h"

namespace vst3host
{
std::vector<std::uint8_t> stateBlobOf(const std::string& xml)
{
    std::vector<std::uint8_t> blob{'V', 'C', '2', '!'};
    const auto length = static_cast<std::uint32_t>(xml.size());
    for (int shift = 0; shift < 32; shift += 8)
        blob.push_back(static_cast<std::uint8_t>(length >> shift));
    blob.insert(blob.end(), xml.begin(), xml.end());
    blob.push_back(0);
    return blob;
}

std::string xmlOfStateBlob(const std::vector<std::uint8_t>& blob)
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
