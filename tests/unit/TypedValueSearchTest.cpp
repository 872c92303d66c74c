// Typed texts read against a parameter's display and the search of the
// display for the value that shows them, over display functions of every
// kind: linear, logarithmic with a unit switch, falling, rising and falling,
// with thousands grouped, with a decimal comma, with the Unicode minus, with
// sides, and one that gives no text.

#include "foundation/shared/TypedValueSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace
{
using typed_value::Display;
using typed_value::DisplayText;
using typed_value::Field;

std::string printed(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// Three significant digits, in `unit` below 1000 and `thousandUnit` above.
std::string threeDigits(double value, const char* unit, const char* thousandUnit)
{
    const bool thousands = value >= 999.5;
    const double shown = thousands ? value / 1000.0 : value;
    const int decimals = shown < 9.995 ? 2 : shown < 99.95 ? 1 : 0;
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f %s", decimals, shown, thousands ? thousandUnit : unit);
    return text;
}

std::string grouped(double value)
{
    auto digits = printed("%.0f", value);
    for (auto at = static_cast<long>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits + " Hz";
}

using TextOf = std::string (*)(double);

const TextOf percent = [](double c) { return printed("%.1f %%", 100.0 * c); };
const TextOf twoDecimals = [](double c) { return printed("%.2f", c); };
const TextOf frequency = [](double c)
{ return threeDigits(20.0 * std::pow(1000.0, c), "Hz", "kHz"); };
const TextOf duration = [](double c)
{ return threeDigits(0.1 * std::pow(100000.0, c), "ms", "s"); };
const TextOf wholeHertz = [](double c) { return grouped(20.0 * std::pow(1000.0, c)); };
const TextOf falling = [](double c) { return printed("%.0f", 100.0 * (1.0 - c)); };
const TextOf turning = [](double c) { return printed("%.0f", 100.0 * std::sin(3.14159 * c)); };
const TextOf decimalComma = [](double c)
{
    auto text = printed("%.2f", c);
    text[text.find('.')] = ',';
    return text;
};
const TextOf unicodeMinus = [](double c)
{
    auto text = printed("%.1f dB", -48.0 + 60.0 * c);
    return text[0] == '-' ? "\u2212" + text.substr(1) : text;
};
const TextOf balance = [](double c) { return printed("%.0f", -100.0 + 200.0 * c); };
const TextOf sides = [](double c)
{
    const double pan = -100.0 + 200.0 * c;
    return std::abs(pan) < 0.5 ? std::string("C")
                               : printed("%.0f", std::abs(pan)) + (pan < 0 ? "L" : "R");
};

DisplayText displayOf(TextOf textOf)
{
    if (textOf == nullptr)
        return [](double) -> std::optional<juce::String> { return std::nullopt; };
    return [textOf](double c) -> std::optional<juce::String>
    { return juce::String::fromUTF8(textOf(c).c_str()); };
}

constexpr double any = std::numeric_limits<double>::quiet_NaN();
constexpr const char* noNumber = "(no number)";
constexpr const char* linear = "(linear)";
} // namespace

// What a text typed into a knob on each display comes to: the display's own
// text at the value found (with that value where it matters), nothing when
// the text holds no number the display reads, or the typed number for the
// linear rule where the display cannot be searched.
TEST(TypedValueSearch, ATypedTextLandsOnTheDisplayTextItReadsAs)
{
    const struct
    {
        const char* display;
        TextOf textOf;
        const char* typed;
        const char* shown; // or noNumber, or linear
        double value;      // the normalised value found, or the typed number for linear
    } cases[] = {
        {"linear", percent, "50", "50.0 %", 0.5},
        {"linear", percent, "50%", "50.0 %", 0.5},
        {"linear", percent, "33.33", "33.3 %", any},
        {"linear", percent, "50 dB", noNumber, any},
        {"linear", percent, "1e9", "100.0 %", 1.0},
        {"linear", twoDecimals, "0.7", "0.70", 0.7}, // the middle of its step, not 0.695
        {"linear", twoDecimals, "0,25", "0.25", 0.25},
        {"linear", twoDecimals, "0.25 x", noNumber, any},
        {"unit switch", frequency, "440", "440 Hz", any},
        {"unit switch", frequency, "999", "999 Hz", any},
        {"unit switch", frequency, "1000", "1.00 kHz", any},
        {"unit switch", frequency, "2k", "2.00 kHz", any},
        {"unit switch", frequency, "2K", "2.00 kHz", any},
        {"unit switch", frequency, "2 kHz", "2.00 kHz", any},
        {"unit switch", frequency, "1.21 khz", "1.21 kHz", any},
        {"unit switch", frequency, "2000 Hz", "2.00 kHz", any},
        {"unit switch", frequency, "0.002M", "2.00 kHz", any},
        {"unit switch", frequency, "20k", "20.0 kHz", any},
        {"unit switch", frequency, "5", "20.0 Hz", 0.0},
        {"unit switch", frequency, "2 s", noNumber, any},
        {"unit switch", frequency, "2 dB", noNumber, any},
        {"unit switch", frequency, "50L", noNumber, any},
        {"seconds", duration, "250", "250 ms", any}, // bare: in the unit of the low end
        {"seconds", duration, "250 ms", "250 ms", any},
        {"seconds", duration, "250 MS", "10.0 s", 1.0}, // M is mega
        {"seconds", duration, "1.5 s", "1.50 s", any},
        {"seconds", duration, "0.5s", "500 ms", any},
        {"seconds", duration, "1.5", "1.50 ms", any},
        {"seconds", duration, "900 us", "0.90 ms", any},
        {"seconds", duration, "900 \u00b5s", "0.90 ms", any},
        {"seconds", duration, "2 Hz", noNumber, any},
        {"seconds", duration, "250%", "250 ms", any}, // "%" leaves a bare number
        {"unit switch", frequency, "1,000.5", "1.00 kHz", any},
        {"thousands", wholeHertz, "1050", "1,050 Hz", any},
        {"thousands", wholeHertz, "12k", "12,000 Hz", any},
        {"thousands", wholeHertz, "1,5k", "1,500 Hz", any},
        {"thousands", wholeHertz, "12,000", "12,000 Hz", any}, // grouped, as the display does
        {"thousands", wholeHertz, "1,500", "1,500 Hz", any},
        {"thousands", wholeHertz, "2,000 Hz", "2,000 Hz", any},
        {"decimal comma", decimalComma, "0,7", "0,70", 0.7},
        {"decimal comma", decimalComma, "0.25", "0,25", 0.25},
        {"Unicode minus", unicodeMinus, "-6", "\u22126.0 dB", 0.7},
        {"Unicode minus", unicodeMinus, "\u22126 dB", "\u22126.0 dB", 0.7},
        {"Unicode minus", unicodeMinus, "6%", "6.0 dB", 0.9},
        {"Unicode minus", unicodeMinus, "6R", noNumber, any},
        {"Unicode minus", unicodeMinus, "-6 Hz", noNumber, any},
        {"falling", falling, "25", "25", 0.75},
        {"falling", falling, "-5", "0", 1.0},
        {"-x to +x", balance, "50L", "-50", 0.25},
        {"-x to +x", balance, "L 50", "-50", 0.25},
        {"-x to +x", balance, "r25", "25", 0.625},
        {"-x to +x", balance, "C", "0", any},
        {"-x to +x", balance, "50X", noNumber, any},
        {"sides", sides, "50L", "50L", 0.25},
        {"sides", sides, "-50", "50L", 0.25},
        {"sides", sides, "R50", "50R", 0.75},
        {"sides", sides, "C", "C", 0.5},
        {"rising and falling", turning, "25", linear, 25.0},
        {"rising and falling", turning, "25 Hz", noNumber, any},
        {"no text", nullptr, "25", linear, 25.0},
        {"no text", nullptr, "2k", linear, 2.0}, // letters unread without a display
        {"no text", nullptr, "abc", noNumber, any},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.display) + " typed \"" + c.typed + "\"");
        const Display display(displayOf(c.textOf));
        const auto number =
            typed_value::readTyped(juce::String::fromUTF8(c.typed), &display, Field::knob);
        if (std::string(c.shown) == noNumber)
        {
            EXPECT_FALSE(number.has_value());
            continue;
        }
        ASSERT_TRUE(number.has_value());
        const auto found = typed_value::valueDisplaying(display, *number);
        if (std::string(c.shown) == linear)
        {
            EXPECT_FALSE(found.has_value());
            EXPECT_DOUBLE_EQ(*number, c.value);
            continue;
        }
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(c.textOf(*found), c.shown);
        EXPECT_EQ(*found, static_cast<float>(*found)) << "held as a float";
        if (!std::isnan(c.value))
        {
            EXPECT_NEAR(*found, c.value, 1e-6);
        }
    }
}

// The value found sits halfway between the lowest and the highest value
// that show the number, wherever in the step the search came in.
TEST(TypedValueSearch, TheValueFoundIsTheMiddleOfItsDisplayStep)
{
    const Display display(displayOf([](double c) { return printed("%.0f", 10.0 * c); }));
    for (const auto* typed : {"3", "2.6", "3.4", "3.5"})
    {
        SCOPED_TRACE(typed);
        const auto found = typed_value::valueDisplaying(
            display, *typed_value::readTyped(typed, &display, Field::knob));
        ASSERT_TRUE(found.has_value());
        EXPECT_NEAR(*found, 0.3, 1e-6); // "3" shows from 0.25 to 0.35
    }
}

// A macro's field: a trailing "%" is a hundredth, a comma the point where
// the text has none, letters no number; a pan's reads sides without a
// display that shows them.
TEST(TypedValueSearch, MacroAndPanFields)
{
    const struct
    {
        Field field;
        const char* typed;
        std::optional<double> number;
    } cases[] = {
        {Field::macro, "50%", 0.5}, {Field::macro, "50 %", 0.5},   {Field::macro, "0,5", 0.5},
        {Field::macro, "0.5", 0.5}, {Field::macro, "0.5 abc", {}}, {Field::macro, "0.5 k", {}},
        {Field::macro, "L", {}},    {Field::pan, "50L", -50.0},    {Field::pan, "L50", -50.0},
        {Field::pan, "-50R", 50.0}, {Field::pan, "c", 0.0},        {Field::knob, "C", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(typed_value::readTyped(c.typed, nullptr, c.field), c.number);
    }
}

// How typed commas read: a comma followed by three digits groups thousands on
// a display that groups them and before a point on any; elsewhere a comma
// is the point in a text without one. A knob's "%" leaves the number in the
// display's own unit, as a bare number.
TEST(TypedValueSearch, TypedCommasAndPercentReadAsTheDisplayWrites)
{
    const struct
    {
        const char* display;
        TextOf textOf;
        Field field;
        const char* typed;
        std::optional<double> number;
    } cases[] = {
        {"thousands", wholeHertz, Field::knob, "1,500", 1500.0},
        {"thousands", wholeHertz, Field::knob, "12,000 Hz", 12000.0},
        {"thousands", wholeHertz, Field::knob, "1,500,000", 1500000.0},
        {"thousands", wholeHertz, Field::knob, "1,500.5", 1500.5},
        {"thousands", wholeHertz, Field::knob, "-1,500", -1500.0},
        {"thousands", wholeHertz, Field::knob, "1,5", 1.5},
        {"thousands", wholeHertz, Field::knob, "1,5k", 1500.0},
        {"thousands", wholeHertz, Field::knob, "1,50", 1.5},
        {"thousands", wholeHertz, Field::knob, "1,5000", 1.5},
        {"linear", twoDecimals, Field::knob, "0,5", 0.5},
        {"linear", twoDecimals, Field::knob, "1,000", 1.0},
        {"linear", twoDecimals, Field::knob, "1,000.5", 1000.5},
        {"linear", twoDecimals, Field::knob, "1,000,000.5", 1000000.5},
        {"linear", twoDecimals, Field::knob, "1,000,000", 1.0},
        {"linear", twoDecimals, Field::knob, "1,00.5", 1.0},
        {"decimal comma", decimalComma, Field::knob, "0,5", 0.5},
        {"decimal comma", decimalComma, Field::knob, "1,000", 1.0},
        {"decimal comma", decimalComma, Field::knob, "1,000.5", 1000.5},
        {"no text", nullptr, Field::knob, "1,000.5", 1000.5},
        {"no text", nullptr, Field::macro, "1,000.5", 1000.5},
        {"no text", nullptr, Field::macro, "1,000", 1.0},
        {"seconds", duration, Field::knob, "250%", 0.25},
        {"seconds", duration, Field::knob, "250 %", 0.25},
        {"seconds", duration, Field::knob, "1.5 s%", std::nullopt},
        {"unit switch", frequency, Field::knob, "440%", 440.0},
        {"no text", nullptr, Field::macro, "50%", 0.5},
        {"seconds", duration, Field::macro, "50%", 0.5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.display) + " typed \"" + c.typed + "\"");
        const Display display(displayOf(c.textOf));
        const auto number = typed_value::readTyped(c.typed, &display, c.field);
        ASSERT_EQ(number.has_value(), c.number.has_value());
        if (number)
        {
            EXPECT_NEAR(*number, *c.number, 1e-9 * std::abs(*c.number));
        }
    }
    EXPECT_TRUE(Display(displayOf(wholeHertz)).groupsThousands());
    EXPECT_FALSE(Display(displayOf(decimalComma)).groupsThousands());
    EXPECT_FALSE(Display(displayOf(frequency)).groupsThousands());
}

// Reading a text looks at each of its characters a few times at most, and
// copies each into the words and numbers it makes a few times at most (a
// word grown a character at a time copies the text's length squared),
// whatever it holds: a long run of letters after a number (refused), of
// digits, of groups of thousands or of blanks. A text whose word is a long
// run also shows that word made in one copy of its characters: a word grown
// a character at a time outside the reader's count would copy none that it
// counts. A short text first, where a cost that grows faster than its length
// already shows and fails at once, then a long one.
TEST(TypedValueSearch, ReadingLooksAtEachCharacterAFewTimesAtMost)
{
    const Display seconds(displayOf(duration));
    const Display thousands(displayOf(wholeHertz));
    for (const size_t length : {size_t{20'000}, size_t{2'000'000}})
    {
        SCOPED_TRACE(testing::Message() << length << " characters");
        const auto repeated =
            [length](const std::string& start, const std::string& unit, const std::string& end)
        {
            std::string text = start;
            while (text.size() + unit.size() + end.size() <= length)
                text += unit;
            return text + end;
        };
        // The start of the text's long word, for a text that ends with one.
        constexpr size_t noWord = std::string::npos;
        const struct
        {
            const char* shape;
            std::string text;
            const Display* display;
            bool readsAsNumber;
            size_t wordFrom;
        } cases[] = {
            {"letters", repeated("1", "x", ""), &seconds, false, 1},
            {"letters after a blank", repeated("1 ", "k", ""), &seconds, false, 2},
            {"blanks", repeated("1", " ", "x"), &seconds, false, noWord},
            {"digits", repeated("1", "0", ""), &seconds, true, noWord},
            {"digits after a comma", repeated("1,", "5", ""), &thousands, true, noWord},
            {"groups on a grouped display", repeated("1", ",000", ""), &thousands, true, noWord},
            {"groups before a point", repeated("1", ",000", ".5"), &seconds, true, noWord},
            {"groups without a point", repeated("1", ",000", ",5"), &seconds, true, noWord},
            {"percents", repeated("1", "%", ""), &seconds, false, 1},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.shape);
            const auto text = juce::String(c.text);
            ASSERT_GE(static_cast<size_t>(text.length()), length - 4);
            typed_value::ReadingCost cost;
            const auto number = typed_value::readTyped(text, c.display, Field::knob, &cost);
            EXPECT_EQ(number.has_value(), c.readsAsNumber);
            EXPECT_LE(cost.looked, 8 * c.text.size());
            EXPECT_LE(cost.copied, 2 * c.text.size());
            if (c.wordFrom != noWord)
            {
                EXPECT_GE(cost.copied, c.text.size() - c.wordFrom) << "the word made in one copy";
            }
        }
        if (testing::Test::HasFailure())
            return;
    }
}

// The range probe's two texts, read as the display's own.
TEST(TypedValueSearch, TheEndsOfARangeAreReadInOneUnit)
{
    const struct
    {
        const char* low;
        const char* high;
        double lowNumber, highNumber;
    } cases[] = {
        {"20.0 Hz", "20.0 kHz", 20.0, 20000.0},
        {"20 Hz", "20,000 Hz", 20.0, 20000.0},
        {"0.10 ms", "10.0 s", 0.0001, 10.0},
        {"\u221248.0 dB", "12.0 dB", -48.0, 12.0},
        {"0,00", "1,00", 0.0, 1.0},
        {"100L", "100R", -100.0, 100.0},
        {"-60.0 dB", "12.0 dB", -60.0, 12.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.low);
        const auto numbers = typed_value::readDisplayTexts(
            {juce::String::fromUTF8(c.low), juce::String::fromUTF8(c.high)});
        ASSERT_EQ(numbers.size(), 2u);
        EXPECT_NEAR(numbers[0].value_or(-1e9), c.lowNumber, 1e-12);
        EXPECT_NEAR(numbers[1].value_or(-1e9), c.highNumber, 1e-12);
    }
}
