/*
 * Encodes three bytes at a time into four characters, writing straight into space the string is
 * grown by beforehand.
 */
#include "handlers/export/Base64Text.h"

void appendBase64(std::string& out, std::string_view bytes)
{
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Goes through unsigned char because a negative char would widen into the bits above its own
    // byte and spoil the group.
    const auto byteAt = [&](std::size_t i) { return (unsigned int)(unsigned char)bytes[i]; };

    const std::size_t start = out.size();
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.resize(start + (bytes.size() + 2) / 3 * 4);
    char* next = out.data() + start;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3)
    {
        const unsigned int group = byteAt(i) << 16 | byteAt(i + 1) << 8 | byteAt(i + 2);
        *next++ = alphabet[group >> 18 & 63];
        *next++ = alphabet[group >> 12 & 63];
        *next++ = alphabet[group >> 6 & 63];
        *next++ = alphabet[group & 63];
    }
    if (const auto rest = bytes.size() - i; rest > 0)
    {
        // A single leftover byte 77 gives the indexes 19 and 16, so "TQ==".
        const unsigned int group = byteAt(i) << 16 | (rest == 2 ? byteAt(i + 1) << 8 : 0u);
        *next++ = alphabet[group >> 18 & 63];
        *next++ = alphabet[group >> 12 & 63];
        *next++ = rest == 2 ? alphabet[group >> 6 & 63] : '=';
        *next++ = '=';
    }
}
