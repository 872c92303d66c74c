#include "foundation/shared/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace
{
// Exponents are added up only this far: far beyond any double, far below
// overflowing.
constexpr std::int64_t largestAddedExponent = 1'000'000'000'000;

struct ScannedNumber
{
    enum class Kind
    {
        none,
        notANumber,
        infinity,
        digits
    };
    Kind kind = Kind::none;
    bool negative = false;
    // The number without its sign, in ASCII: digits, perhaps a point and
    // more digits, perhaps "e", a sign and the exponent's digits.
    std::string ascii;
    // True when every digit before the exponent is 0.
    bool zero = true;
    // Where the first digit other than 0 stands, as a power of ten plus one
    // (1 for "1.5", 0 for "0.5", -2 for "0.005"), the exponent included:
    // above 0 for a number of at least 1.
    std::int64_t magnitude = 0;
    // The exponent's digits, leading zeros not counted.
    int exponentDigits = 0;
};

bool isDecimalDigit(juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

bool isLetterInAnyCase(juce::juce_wchar c, char lower)
{
    return c == static_cast<juce::juce_wchar>(lower) ||
           c == static_cast<juce::juce_wchar>(lower - 32);
}

ScannedNumber scanNumber(const juce::String& text)
{
    ScannedNumber number;
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;
    if (*p == '-' || *p == '+')
        number.negative = p.getAndAdvance() == '-';
    if (isLetterInAnyCase(p[0], 'n') && isLetterInAnyCase(p[1], 'a') &&
        isLetterInAnyCase(p[2], 'n'))
    {
        number.kind = ScannedNumber::Kind::notANumber;
        return number;
    }
    if (isLetterInAnyCase(p[0], 'i') && isLetterInAnyCase(p[1], 'n') &&
        isLetterInAnyCase(p[2], 'f'))
    {
        number.kind = ScannedNumber::Kind::infinity;
        return number;
    }

    bool anyDigit = false;
    bool pointSeen = false;
    std::int64_t integerDigits = 0;
    std::int64_t zerosAfterPoint = 0;
    for (;; ++p)
    {
        const auto c = *p;
        if (isDecimalDigit(c))
        {
            anyDigit = true;
            number.ascii += static_cast<char>(c);
            if (c != '0')
            {
                if (number.zero && pointSeen)
                    number.magnitude = -zerosAfterPoint;
                number.zero = false;
            }
            if (!pointSeen && !number.zero)
                ++integerDigits;
            else if (pointSeen && number.zero)
                ++zerosAfterPoint;
        }
        else if (c == '.' && !pointSeen)
        {
            pointSeen = true;
            number.ascii += '.';
        }
        else
            break;
    }
    if (!anyDigit)
        return number;
    number.kind = ScannedNumber::Kind::digits;
    if (integerDigits > 0)
        number.magnitude = integerDigits;

    if (*p == 'e' || *p == 'E')
    {
        auto q = p + 1;
        const bool negativeExponent = *q == '-';
        if (*q == '-' || *q == '+')
            ++q;
        if (isDecimalDigit(*q))
        {
            number.ascii += negativeExponent ? "e-" : "e";
            std::int64_t exponent = 0;
            for (; isDecimalDigit(*q); ++q)
            {
                const auto digit = static_cast<int>(*q - '0');
                number.ascii += static_cast<char>('0' + digit);
                if (digit != 0 || exponent != 0)
                    ++number.exponentDigits;
                exponent = std::min(largestAddedExponent, exponent * 10 + digit);
            }
            number.magnitude += negativeExponent ? -exponent : exponent;
        }
    }
    return number;
}

double valueOfScanned(const ScannedNumber& number)
{
    constexpr auto infinity = std::numeric_limits<double>::infinity();
    switch (number.kind)
    {
    case ScannedNumber::Kind::none:
        return 0.0;
    case ScannedNumber::Kind::notANumber:
        return std::numeric_limits<double>::quiet_NaN();
    case ScannedNumber::Kind::infinity:
        return number.negative ? -infinity : infinity;
    case ScannedNumber::Kind::digits:
        break;
    }
    // A zero reads as 0 whatever its sign or exponent.
    if (number.zero)
        return 0.0;
    double value = 0.0;
    const auto* const first = number.ascii.data();
    const auto* const last = first + number.ascii.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range)
        // Beyond the range: infinity for a number of at least 1, else too
        // small for a double, which the library reads as 0.
        value = number.magnitude > 0 ? infinity : 0.0;
    else if (error != std::errc() || end != last)
        value = 0.0;
    return number.negative ? -value : value;
}

bool sameDouble(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}
} // namespace

namespace number_text
{
double read(const juce::String& text)
{
    return valueOfScanned(scanNumber(text));
}

std::optional<double> readLeading(const juce::String& text)
{
    const auto number = scanNumber(text);
    if (number.kind == ScannedNumber::Kind::none)
        return std::nullopt;
    return valueOfScanned(number);
}

double numberOf(const juce::var& value)
{
    return value.isString() ? read(value.toString()) : static_cast<double>(value);
}

bool frameworkReadsAlike(const juce::String& text)
{
    const auto number = scanNumber(text);
    // The framework adds up at most nine digits of an exponent without
    // overflowing.
    if (number.exponentDigits > 9)
        return false;
    return sameDouble(text.getDoubleValue(), valueOfScanned(number));
}

juce::String shortestText(double value)
{
    char text[64];
    const auto written =
        std::to_chars(text, text + sizeof(text), value, std::chars_format::scientific);
    return juce::String(text, static_cast<std::size_t>(written.ptr - text));
}
} // namespace number_text
