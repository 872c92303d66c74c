#include "foundation/state/SafeJson.h"

#include "foundation/files/ReadFile.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

namespace
{
constexpr juce::juce_wchar replacementCharacter = 0xfffd;

bool isSurrogate(juce::juce_wchar c)
{
    return c >= 0xd800 && c <= 0xdfff;
}

bool isHighSurrogate(juce::juce_wchar c)
{
    return c >= 0xd800 && c <= 0xdbff;
}

bool isLowSurrogate(juce::juce_wchar c)
{
    return c >= 0xdc00 && c <= 0xdfff;
}

// The unit of a "\uXXXX" escape at `t` (which stands on the backslash), as
// the parser reads it; -1 when `t` holds no such escape. Advances `t` past
// it when there is one.
int escapedUnit(juce::CharPointer_UTF8& t)
{
    auto p = t;
    if (p.getAndAdvance() != '\\' || p.getAndAdvance() != 'u')
        return -1;
    int unit = 0;
    for (int i = 0; i < 4; ++i)
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue(p.getAndAdvance());
        if (digit < 0)
            return -1;
        unit = (unit << 4) + digit;
    }
    t = p;
    return unit;
}

void appendUtf8(std::string& out, juce::juce_wchar c)
{
    char bytes[4];
    const auto length = juce::CharPointer_UTF8::getBytesRequiredFor(c);
    juce::CharPointer_UTF8 writer(bytes);
    writer.write(c);
    out.append(bytes, length);
}

bool isDigit(juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

// How many digits of a run count, leading zeros not.
std::size_t significantDigits(const char* from, const char* to)
{
    while (from < to && *from == '0')
        ++from;
    return static_cast<std::size_t>(to - from);
}

// The number that starts at `start` (its first digit; a sign before it is
// read apart), as far as the parser reads it (character by character, as
// scan() reads): digits, then perhaps a fraction and an exponent. When the
// parser would overflow reading it (an integer beyond 64 bits, which it adds
// up digit by digit, or an exponent beyond 32 bits), `rewritten` holds the
// same value in a form it reads without overflowing: the nearest double, or
// a form that reads as infinity or zero where the exponent leaves that
// range.
struct NumberToken
{
    juce::CharPointer_UTF8 end{nullptr};
    std::optional<std::string> rewritten;
};

NumberToken readNumber(juce::CharPointer_UTF8 start)
{
    // The characters read, in ASCII (over-long encodings decoded).
    std::string ascii;
    auto p = start;
    const auto take = [&] { ascii += static_cast<char>(p.getAndAdvance()); };
    while (isDigit(*p))
        take();
    const auto integerDigits = significantDigits(ascii.data(), ascii.data() + ascii.size());
    const auto integerText = ascii;
    if (*p == '.')
        for (take(); isDigit(*p); take())
        {
        }
    std::size_t exponentDigits = 0;
    bool negativeExponent = false;
    if (*p == 'e' || *p == 'E')
    {
        auto q = p;
        std::string exponent(1, static_cast<char>(q.getAndAdvance()));
        negativeExponent = *q == '-';
        if (*q == '-' || *q == '+')
            exponent += static_cast<char>(q.getAndAdvance());
        const auto digitsStart = exponent.size();
        while (isDigit(*q))
            exponent += static_cast<char>(q.getAndAdvance());
        if (exponent.size() > digitsStart)
        {
            exponentDigits =
                significantDigits(exponent.data() + digitsStart, exponent.data() + exponent.size());
            ascii += exponent;
            p = q;
        }
    }
    NumberToken token;
    token.end = p;

    static constexpr std::string_view largestInteger = "9223372036854775807";
    const bool integerOverflows =
        integerDigits > largestInteger.size() ||
        (integerDigits == largestInteger.size() &&
         std::string_view(integerText).substr(integerText.size() - integerDigits) > largestInteger);
    if (!integerOverflows && exponentDigits < 10)
        return token;

    double value = 0.0;
    const auto* const first = ascii.data();
    const auto* const last = first + ascii.size();
    const auto [parsedTo, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range)
        value = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
    else if (error != std::errc() || parsedTo != last)
        value = 0.0;
    if (std::isinf(value))
    {
        token.rewritten = "1e999";
        return token;
    }
    char text[64];
    // Scientific: the shortest form may be digits alone, which overflow again.
    const auto written =
        std::to_chars(text, text + sizeof(text), value, std::chars_format::scientific);
    token.rewritten = std::string(text, written.ptr);
    return token;
}

struct Scan
{
    bool tooDeep = false;
    // The text with its surrogate escapes and overflowing numbers replaced,
    // when it had any.
    bool rewritten = false;
    std::string text;
};

// One pass over the text as the framework's parser reads it (character by
// character with its own UTF-8 decoding, so that an over-long encoding of a
// bracket counts as the bracket it decodes to): the nesting depth, every
// "\uXXXX" escape of a surrogate replaced by the character it stands for,
// and every number the parser would overflow on rewritten.
Scan scan(const juce::String& text, int depth)
{
    Scan result;
    const char* const start = text.toRawUTF8();
    const char* copiedUpTo = start;
    int level = 0;
    juce::juce_wchar quote = 0;
    for (auto t = text.getCharPointer(); !t.isEmpty();)
    {
        const auto here = t;
        const auto c = t.getAndAdvance();
        if (quote == 0)
        {
            if (c == '"' || c == '\'')
                quote = c;
            else if ((c == '[' || c == '{') && ++level > depth)
            {
                result.tooDeep = true;
                return result;
            }
            else if ((c == ']' || c == '}') && level > 0)
                --level;
            else if (isDigit(c))
            {
                const auto number = readNumber(here);
                if (number.rewritten)
                {
                    result.text.append(copiedUpTo,
                                       static_cast<std::size_t>(here.getAddress() - copiedUpTo));
                    result.text += *number.rewritten;
                    copiedUpTo = number.end.getAddress();
                    result.rewritten = true;
                }
                t = number.end;
            }
            continue;
        }
        if (c == quote)
        {
            quote = 0;
            continue;
        }
        if (c != '\\')
            continue;
        auto escape = here;
        const int unit = escapedUnit(escape);
        if (unit < 0 || !isSurrogate((juce::juce_wchar)unit))
        {
            if (!t.isEmpty())
                t.getAndAdvance(); // the escaped character
            continue;
        }
        auto character = replacementCharacter;
        if (isHighSurrogate((juce::juce_wchar)unit))
        {
            auto next = escape;
            const int low = escapedUnit(next);
            if (low >= 0 && isLowSurrogate((juce::juce_wchar)low))
            {
                character = 0x10000 + (((juce::juce_wchar)unit - 0xd800) << 10) +
                            ((juce::juce_wchar)low - 0xdc00);
                escape = next;
            }
        }
        result.text.append(copiedUpTo, static_cast<std::size_t>(here.getAddress() - copiedUpTo));
        appendUtf8(result.text, character);
        copiedUpTo = escape.getAddress();
        result.rewritten = true;
        t = escape;
    }
    if (result.rewritten)
        result.text.append(copiedUpTo);
    return result;
}

// The text to hand to the parser, or nothing when it is refused.
std::optional<juce::String> readable(const juce::String& text)
{
    auto scanned = scan(text, safe_json::maxDepth);
    if (scanned.tooDeep)
        return std::nullopt;
    if (!scanned.rewritten)
        return text;
    return juce::String::fromUTF8(scanned.text.data(), (int)scanned.text.size());
}
} // namespace

namespace safe_json
{
bool depthIsWithin(const juce::String& text, int depth)
{
    return !scan(text, depth).tooDeep;
}

juce::var parse(const juce::String& text)
{
    const auto checked = readable(text);
    return checked ? juce::JSON::parse(*checked) : juce::var();
}

juce::var parse(const juce::File& file)
{
    const auto bytes = readRegularFile(file);
    if (!bytes)
        return {};
    return parse(juce::String::createStringFromData(bytes->getData(), (int)bytes->getSize()));
}

juce::var parseValue(const juce::String& text)
{
    const auto checked = readable(text);
    return checked ? juce::JSON::fromString(*checked) : juce::var();
}
} // namespace safe_json
