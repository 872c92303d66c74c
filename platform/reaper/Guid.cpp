#include "platform/reaper/Guid.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

namespace simreaper
{
GUID makeGuid()
{
    static std::mt19937_64 generator{std::random_device{}()};
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    GUID g{};
    const auto a = generator();
    const auto b = generator();
    std::memcpy(&g, &a, 8);
    std::memcpy(reinterpret_cast<char*>(&g) + 8, &b, 8);
    g.Data3 = static_cast<std::uint16_t>((g.Data3 & 0x0FFF) | 0x4000);
    g.Data4[0] = static_cast<std::uint8_t>((g.Data4[0] & 0x3F) | 0x80);
    return g;
}

std::string guidToString(const GUID& g)
{
    char text[40];
    std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

std::string guidBytesText(const GUID* guid)
{
    std::string text;
    const auto* bytes = reinterpret_cast<const unsigned char*>(guid);
    for (std::size_t i = 0; guid != nullptr && i < sizeof(GUID); ++i)
    {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        text += digits;
    }
    return text;
}

namespace
{
bool hexDigits(const char* text, int count, unsigned long long& value)
{
    value = 0;
    for (int i = 0; i < count; ++i)
    {
        const char c = text[i];
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                                       ? c - '0'
                                                       : std::toupper(c) - 'A' + 10);
    }
    return true;
}
} // namespace

bool parseGuid(const char* text, GUID* out)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: 38 characters.
    if (text == nullptr || out == nullptr || std::strlen(text) < 38 || text[0] != '{' ||
        text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-' || text[37] != '}')
        return false;
    unsigned long long d1, d2, d3, byte;
    if (!hexDigits(text + 1, 8, d1) || !hexDigits(text + 10, 4, d2) || !hexDigits(text + 15, 4, d3))
        return false;
    GUID g{};
    g.Data1 = static_cast<std::uint32_t>(d1);
    g.Data2 = static_cast<std::uint16_t>(d2);
    g.Data3 = static_cast<std::uint16_t>(d3);
    const int offsets[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i)
    {
        if (!hexDigits(text + offsets[i], 2, byte))
            return false;
        g.Data4[i] = static_cast<std::uint8_t>(byte);
    }
    *out = g;
    return true;
}

bool operator==(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
} // namespace simreaper
