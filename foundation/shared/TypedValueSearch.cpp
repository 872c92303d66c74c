#include "foundation/shared/TypedValueSearch.h"

#include "foundation/shared/NumberText.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace typed_value
{
namespace
{
constexpr char32_t unicodeMinus = 0x2212;

// How a text's commas are read: a typed text's (the decimal point where the
// text has no point, grouping thousands before a point), a typed text's on
// a display that groups thousands (grouping wherever three digits follow),
// or a display's that groups thousands or writes its decimals with a comma.
enum class Commas
{
    typed,
    typedThousands,
    thousands,
    decimal
};

// A text as the reader goes through it. It counts the characters it is
// asked for, and those it copies into the words and numbers made from it,
// so that the cost of a reading can be measured: every reading looks at
// each character a few times at most, and copies it a few times at most.
class Chars
{
public:
    explicit Chars(const juce::String& text)
    {
        for (auto p = text.getCharPointer(); !p.isEmpty();)
            chars.push_back(static_cast<char32_t>(p.getAndAdvance()));
        looks = chars.size();
    }

    size_t size() const { return chars.size(); }

    char32_t operator[](size_t i) const
    {
        ++looks;
        return chars[i];
    }

    // The characters from `from` to `to`, as one text: words are made here,
    // at once, never a character at a time (each character added to a text
    // copies all it held).
    juce::String between(size_t from, size_t to) const
    {
        if (to <= from)
            return {};
        looks += to - from;
        copies += to - from;
        const auto* start = reinterpret_cast<const juce::juce_wchar*>(chars.data() + from);
        return juce::String(juce::CharPointer_UTF32(start), to - from);
    }

    // A number's characters, gathered from the text, as one text.
    juce::String numberText(const std::string& ascii) const
    {
        copies += ascii.size();
        return juce::String(ascii);
    }

    size_t looked() const { return looks; }
    size_t copied() const { return copies; }

private:
    std::u32string chars;
    mutable size_t looks = 0;
    mutable size_t copies = 0;
};

bool isDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}

bool isBlank(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0 || c == 0x202F;
}

// A character of a word after a number: a letter, the micro sign or "%".
bool isWordChar(char32_t c)
{
    return juce::CharacterFunctions::isLetter(static_cast<juce::juce_wchar>(c)) || c == 0xB5 ||
           c == 0x3BC || c == '%';
}

size_t digitsAt(const Chars& s, size_t i)
{
    size_t count = 0;
    while (i + count < s.size() && isDigit(s[i + count]))
        ++count;
    return count;
}

size_t skipBlanks(const Chars& s, size_t i)
{
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return i;
}

bool startsWithWord(const Chars& s, size_t i, const char* word)
{
    for (; *word != 0; ++word, ++i)
        if (i >= s.size() || juce::CharacterFunctions::toLowerCase(static_cast<juce::juce_wchar>(
                                 s[i])) != static_cast<juce::juce_wchar>(*word))
            return false;
    return true;
}

bool holdsPoint(const Chars& s)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '.')
            return true;
    return false;
}

// Whether the comma at i begins groups of three digits (",000,000") that a
// point ends: "1,000.5".
bool groupsBeforePoint(const Chars& s, size_t i)
{
    size_t groups = 0;
    while (i < s.size() && s[i] == ',' && digitsAt(s, i + 1) == 3)
    {
        i += 4;
        ++groups;
    }
    return groups > 0 && i < s.size() && s[i] == '.';
}

struct Scanned
{
    std::optional<double> number;
    size_t end = 0;
    bool minus = false;
};

// The number at i: a sign (the Unicode minus too), digits with a fraction
// and an exponent, or inf, infinity and nan in any case.
Scanned scanNumber(const Chars& s, size_t i, Commas commas)
{
    Scanned scanned;
    std::string ascii;
    size_t p = i;
    if (p < s.size() && (s[p] == '+' || s[p] == '-' || s[p] == unicodeMinus))
    {
        scanned.minus = s[p] != '+';
        ascii += scanned.minus ? '-' : '+';
        ++p;
    }
    for (const char* word : {"infinity", "inf", "nan"})
        if (startsWithWord(s, p, word))
        {
            scanned.number = number_text::readLeading(s.numberText(ascii) + word);
            scanned.end = p + std::strlen(word);
            return scanned;
        }
    const bool typed = commas == Commas::typed || commas == Commas::typedThousands;
    // Whether a typed text's commas group thousands: decided at its first
    // comma that three digits follow.
    std::optional<bool> typedGroups;
    size_t mantissa = 0;
    while (p < s.size())
    {
        if (isDigit(s[p]))
        {
            ascii += static_cast<char>(s[p++]);
            ++mantissa;
            continue;
        }
        if (s[p] != ',' || mantissa == 0 || commas == Commas::decimal || digitsAt(s, p + 1) != 3)
            break;
        if (typed && !typedGroups)
            typedGroups = commas == Commas::typedThousands || groupsBeforePoint(s, p);
        if (typed && !*typedGroups)
            break;
        ++p;
    }
    // A typed comma is the point in a text without one, unless the text
    // grouped its thousands with commas.
    const auto typedCommaPoint = [&]
    { return typed && !typedGroups.value_or(false) && !holdsPoint(s); };
    const bool point = p < s.size() && ((s[p] == '.' && commas != Commas::decimal) ||
                                        (s[p] == ',' && commas == Commas::decimal) ||
                                        (s[p] == ',' && typedCommaPoint()));
    if (point)
    {
        ascii += '.';
        ++p;
        for (; p < s.size() && isDigit(s[p]); ++p, ++mantissa)
            ascii += static_cast<char>(s[p]);
    }
    if (mantissa == 0)
        return {};
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E'))
    {
        size_t q = p + 1;
        if (q < s.size() && (s[q] == '+' || s[q] == '-'))
            ++q;
        if (const auto digits = digitsAt(s, q); digits > 0)
        {
            for (size_t k = p; k < q + digits; ++k)
                ascii += static_cast<char>(s[k] == 'E' ? 'e' : s[k]);
            p = q + digits;
        }
    }
    scanned.number = number_text::readLeading(s.numberText(ascii));
    scanned.end = p;
    return scanned;
}

// The word right after position i (blanks skipped), and where it ends.
std::pair<juce::String, size_t> wordAt(const Chars& s, size_t i)
{
    const size_t start = skipBlanks(s, i);
    size_t end = start;
    while (end < s.size() && isWordChar(s[end]))
        ++end;
    return {s.between(start, end), end};
}

bool isSide(const juce::String& word)
{
    return word.equalsIgnoreCase("L") || word.equalsIgnoreCase("R");
}

// A side letter (L or R) before the number at i: the number's start after
// it, or nothing.
std::optional<size_t> sideBefore(const Chars& s, size_t i)
{
    if (i >= s.size() || (s[i] != 'L' && s[i] != 'l' && s[i] != 'R' && s[i] != 'r'))
        return std::nullopt;
    const size_t next = skipBlanks(s, i + 1);
    if (next < s.size() && (isDigit(s[next]) || s[next] == '.' || s[next] == ',' ||
                            s[next] == '+' || s[next] == '-' || s[next] == unicodeMinus))
        return next;
    return std::nullopt;
}

// The scale of a unit prefix: k, M, m, µ (or u); letters compare without
// case but for M and m.
std::optional<double> prefixScale(const juce::String& prefix)
{
    if (prefix.isEmpty())
        return 1.0;
    if (prefix.length() != 1)
        return std::nullopt;
    switch (prefix[0])
    {
    case 'k':
    case 'K':
        return 1e3;
    case 'M':
        return 1e6;
    case 'm':
        return 1e-3;
    case 'u':
    case 'U':
    case 0xB5:
    case 0x3BC:
        return 1e-6;
    default:
        return std::nullopt;
    }
}

struct Unit
{
    juce::String base; // "Hz" or "s"
    double scale = 1.0;
};

// A word that is a unit in hertz or seconds, with or without a prefix.
std::optional<Unit> unitOf(const juce::String& word)
{
    const auto lower = word.toLowerCase();
    const bool hertz = lower.endsWith("hz");
    if (!hertz && !lower.endsWith("s"))
        return std::nullopt;
    const auto scale = prefixScale(word.dropLastCharacters(hertz ? 2 : 1));
    if (!scale)
        return std::nullopt;
    return Unit{hertz ? "Hz" : "s", *scale};
}

// Whether a display's texts write their decimals with a comma: one of them
// has a comma followed by one, two or more than three digits.
bool writesDecimalComma(const std::vector<Chars>& texts)
{
    for (const auto& s : texts)
        for (size_t i = 0; i < s.size(); ++i)
            if (s[i] == ',')
                if (const auto digits = digitsAt(s, i + 1); digits > 0 && digits != 3)
                    return true;
    return false;
}

// Whether one of a display's texts groups thousands: a comma between a
// digit and exactly three digits ("1,050 Hz").
bool writesThousands(const std::vector<Chars>& texts)
{
    for (const auto& s : texts)
        for (size_t i = 1; i < s.size(); ++i)
            if (s[i] == ',' && isDigit(s[i - 1]) && digitsAt(s, i + 1) == 3)
                return true;
    return false;
}

// The number at the start of a display's text (after a side letter).
Scanned scanShown(const Chars& s, bool comma)
{
    size_t start = skipBlanks(s, 0);
    if (const auto after = sideBefore(s, start))
        start = *after;
    return scanNumber(s, start, comma ? Commas::decimal : Commas::thousands);
}

// The number a display's text reads as: in the display's base unit, a side
// letter turning it left or right, "C" the centre of a display with sides.
std::optional<double> shownNumber(const juce::String& text, bool comma, bool sides,
                                  const juce::String& base)
{
    const Chars s(text);
    if (sides && text.trim().equalsIgnoreCase("C"))
        return 0.0;
    const auto scanned = scanShown(s, comma);
    if (!scanned.number || std::isnan(*scanned.number))
        return std::nullopt;
    double number = *scanned.number;
    const auto word = wordAt(s, scanned.end).first;
    if (const auto unit = unitOf(word); unit && unit->base == base)
        number *= unit->scale;
    const size_t start = skipBlanks(s, 0);
    const auto side = sideBefore(s, start)
                          ? juce::String::charToString(static_cast<juce::juce_wchar>(s[start]))
                          : word;
    if (isSide(side))
        number = side.equalsIgnoreCase("L") ? -std::abs(number) : std::abs(number);
    else if (number == 0.0 && scanned.minus)
        number = -0.0;
    return comparable(number);
}

// What a set of a display's texts tells of how it writes numbers.
struct Reading
{
    bool comma = false;
    bool thousands = false;
    bool sides = false;
    juce::String base;
    double lowScale = 1.0;
    juce::StringArray words;

    explicit Reading(const std::vector<std::optional<juce::String>>& texts)
    {
        std::vector<Chars> chars;
        for (const auto& text : texts)
            if (text)
                chars.emplace_back(*text);
        comma = writesDecimalComma(chars);
        thousands = !comma && writesThousands(chars);
        for (const auto& s : chars)
        {
            const auto scanned = scanShown(s, comma);
            if (!scanned.number)
                continue;
            const auto word = wordAt(s, scanned.end).first;
            if (isSide(word) || sideBefore(s, skipBlanks(s, 0)))
                sides = true;
            if (word.isNotEmpty())
                words.addIfNotAlreadyThere(word.toLowerCase());
            if (const auto unit = unitOf(word); unit && base.isEmpty())
            {
                base = unit->base;
                lowScale = unit->scale;
            }
        }
    }
};

// The first float from 0 to 1 (as bits) at which `reached` holds, `reached`
// holding from some value on; nothing when it holds nowhere, or when the
// display gives no number on the way.
template <typename Reached>
std::optional<std::optional<std::uint32_t>> firstReached(Reached reached)
{
    std::uint32_t below = std::bit_cast<std::uint32_t>(0.0f);
    std::uint32_t above = std::bit_cast<std::uint32_t>(1.0f);
    const auto at = [&](std::uint32_t bits) { return reached((double)std::bit_cast<float>(bits)); };
    const auto first = at(below);
    const auto last = at(above);
    if (!first || !last)
        return std::nullopt;
    if (*first)
        return std::optional<std::uint32_t>(below);
    if (!*last)
        return std::optional<std::uint32_t>();
    while (above - below > 1)
    {
        const std::uint32_t middle = below + (above - below) / 2;
        const auto is = at(middle);
        if (!is)
            return std::nullopt;
        (*is ? above : below) = middle;
    }
    return std::optional<std::uint32_t>(above);
}
} // namespace

std::optional<double> readTypedNumber(const juce::String& text)
{
    const Chars s(text);
    return scanNumber(s, skipBlanks(s, 0), Commas::typed).number;
}

double comparable(double number)
{
    return number == 0.0 && std::signbit(number) ? -std::numeric_limits<double>::denorm_min()
                                                 : number;
}

Display::Display(DisplayText textAt) : text(std::move(textAt))
{
    std::vector<std::optional<juce::String>> texts;
    for (int i = 0; i <= steps; ++i)
        texts.push_back(text(static_cast<double>(i) / steps));
    const Reading reading(texts);
    comma = reading.comma;
    thousands = reading.thousands;
    base = reading.base;
    lowScale = reading.lowScale;
    words = reading.words;
    sides = reading.sides;
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i])
        {
            givesText = true;
            sampled[i] = numberIn(*texts[i]);
        }
    // A display running from -x to +x reads sides, as a pan's does.
    const auto& low = sampled.front();
    const auto& high = sampled.back();
    if (low && high && *low < 0.0 && std::abs(*low + *high) <= 1e-9 * std::abs(*low))
        sides = true;
}

std::optional<double> Display::number(double c) const
{
    const auto shown = text(c);
    return shown ? numberIn(*shown) : std::nullopt;
}

std::optional<double> Display::numberIn(const juce::String& shown) const
{
    return shownNumber(shown, comma, sides, base);
}

std::vector<std::optional<double>> readDisplayTexts(const juce::StringArray& texts)
{
    std::vector<std::optional<juce::String>> given(texts.begin(), texts.end());
    const Reading reading(given);
    std::vector<std::optional<double>> numbers;
    for (const auto& t : texts)
        numbers.push_back(shownNumber(t, reading.comma, reading.sides, reading.base));
    return numbers;
}

namespace
{
std::optional<double> readTypedChars(const Chars& s, const juce::String& text,
                                     const Display* display, Field field)
{
    const bool withTexts = display != nullptr && display->givesTexts();
    const bool sides = field == Field::pan || (withTexts && display->readsSides());
    if (sides && text.trim().equalsIgnoreCase("C"))
        return 0.0;
    size_t start = skipBlanks(s, 0);
    juce::String side;
    if (const auto after = sideBefore(s, start); after && sides)
    {
        side = juce::String::charToString(static_cast<juce::juce_wchar>(s[start]));
        start = *after;
    }
    const auto commas =
        withTexts && display->groupsThousands() ? Commas::typedThousands : Commas::typed;
    const auto scanned = scanNumber(s, start, commas);
    if (!scanned.number || std::isnan(*scanned.number))
        return std::nullopt;
    double number = *scanned.number;
    const auto [word, end] = wordAt(s, scanned.end);
    // Letters after the word are none the field knows.
    for (size_t i = end; i < s.size(); ++i)
        if (isWordChar(s[i]) && (withTexts || field == Field::macro))
            return std::nullopt;

    if (word == "%" && field == Field::macro)
        number /= 100.0;
    // A knob's "%" leaves the number as the display's own: read as a bare
    // number is, in the unit the display shows at its low end.
    else if (word.isEmpty() || word == "%")
    {
        if (withTexts && display->baseUnit().isNotEmpty())
            number *= display->bareScale();
    }
    else if (sides && side.isEmpty() && isSide(word))
        side = word;
    else if (field == Field::macro)
        return std::nullopt;
    else if (withTexts)
    {
        const auto& base = display->baseUnit();
        if (const auto scale = prefixScale(word); scale && base.isNotEmpty())
            number *= *scale;
        else if (const auto unit = unitOf(word); unit && base.isNotEmpty() && unit->base == base)
            number *= unit->scale;
        else if (!display->suffixes().contains(word.toLowerCase()))
            return std::nullopt;
    }
    if (side.isNotEmpty())
        number = side.equalsIgnoreCase("L") ? -std::abs(number) : std::abs(number);
    return number;
}
} // namespace

std::optional<double> readTyped(const juce::String& text, const Display* display, Field field,
                                ReadingCost* cost)
{
    const Chars s(text);
    const auto number = readTypedChars(s, text, display, field);
    if (cost != nullptr)
        *cost = {s.looked(), s.copied()};
    return number;
}

std::optional<double> valueDisplaying(const Display& display, double v)
{
    const auto& sampled = display.samples();
    for (const auto& number : sampled)
        if (!number)
            return std::nullopt;
    if (*sampled.front() == *sampled.back())
        return std::nullopt;
    // Searched as a rising display: a falling one and v turned round.
    const double sign = *sampled.back() > *sampled.front() ? 1.0 : -1.0;
    for (size_t i = 1; i < sampled.size(); ++i)
        if (sign * *sampled[i] < sign * *sampled[i - 1])
            return std::nullopt;
    const double target = sign * comparable(v);
    if (sign * *sampled.back() < target)
        return 1.0;
    if (sign * *sampled.front() > target)
        return 0.0;

    const auto signedNumber = [&](double c) -> std::optional<double>
    {
        const auto number = display.number(c);
        return number ? std::optional<double>(sign * *number) : std::nullopt;
    };
    const auto valueOf = [](std::uint32_t bits) { return (double)std::bit_cast<float>(bits); };
    const auto atLeast = [&](double bound)
    {
        return firstReached(
            [&](double c) -> std::optional<bool>
            {
                const auto number = signedNumber(c);
                return number ? std::optional<bool>(*number >= bound) : std::nullopt;
            });
    };
    const auto beyond = [&](double bound)
    {
        return firstReached(
            [&](double c) -> std::optional<bool>
            {
                const auto number = signedNumber(c);
                return number ? std::optional<bool>(*number > bound) : std::nullopt;
            });
    };

    // The number nearest the target: the first one at or above it, or the
    // one just below it when that is nearer.
    const auto reached = atLeast(target);
    if (!reached || !*reached)
        return std::nullopt;
    const auto aboveNumber = signedNumber(valueOf(**reached));
    if (!aboveNumber)
        return std::nullopt;
    double nearest = *aboveNumber;
    if (**reached > 0)
    {
        const auto belowNumber = signedNumber(valueOf(**reached - 1));
        if (!belowNumber)
            return std::nullopt;
        if (!(*aboveNumber - target < target - *belowNumber))
            nearest = *belowNumber;
    }
    // The values that show it: from the first at or above it to the last
    // before one beyond it.
    const auto lowest = atLeast(nearest);
    const auto past = beyond(nearest);
    if (!lowest || !*lowest || !past)
        return std::nullopt;
    const std::uint32_t highest = *past ? **past - 1 : std::bit_cast<std::uint32_t>(1.0f);
    return (double)static_cast<float>((valueOf(**lowest) + valueOf(highest)) / 2.0);
}
} // namespace typed_value
