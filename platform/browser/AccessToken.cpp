#include "AccessToken.h"

#include <array>
#include <random>

namespace ferrulo::browser
{
std::string makeAccessToken()
{
    static constexpr char digits[] = "0123456789abcdef";
    std::random_device source;
    std::string token;
    for (int word = 0; word < 4; ++word)
    {
        auto bits = static_cast<std::uint32_t>(source());
        for (int nibble = 0; nibble < 8; ++nibble, bits >>= 4)
            token += digits[bits & 0xf];
    }
    return token;
}

bool tokensMatch(std::string_view presented, std::string_view expected)
{
    if (presented.size() != expected.size())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(presented[i] ^ expected[i]);
    return difference == 0;
}
} // namespace ferrulo::browser
