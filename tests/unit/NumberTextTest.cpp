// Number text from outside, read by the C++ library (number_text), and the
// numbers of a stored tree that the framework's conversions would misread.

#include "foundation/shared/NumberProperties.h"
#include "foundation/shared/NumberText.h"
#include "foundation/shared/Identifiers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace
{
bool sameDoubleAndSign(double a, double b)
{
    return (a == b && std::signbit(a) == std::signbit(b)) || (std::isnan(a) && std::isnan(b));
}
} // namespace

TEST(NumberText, ReadsTheLeadingNumberRoundedByTheLibrary)
{
    constexpr auto infinity = std::numeric_limits<double>::infinity();
    constexpr auto smallestSubnormal = std::numeric_limits<double>::denorm_min();
    const struct
    {
        const char* text;
        double number;
    } cases[] = {
        // What the page and the files write, and what users type.
        {"0.25", 0.25},
        {"-3", -3.0},
        {"+20", 20.0},
        {" \t\n-6.0206dB", -6.0206},
        {".5x", 0.5},
        {"1e3 Hz", 1000.0},
        {"2E-2", 0.02},
        {"1e", 1.0},
        {"1e+", 1.0},
        {"7.", 7.0},
        {"0x10", 0.0},
        {"1,5", 1.0},
        {"", 0.0},
        {"abc", 0.0},
        {"- 5", 0.0},
        {"+-1", 0.0},
        {".", 0.0},
        {"-0", 0.0},
        {"-0.0e-999", 0.0},
        {"0e99999999999", 0.0},
        {"inf", infinity},
        {"-INFINITY", -infinity},
        {"+Inf!", infinity},
        {"info", infinity},
        {"in", 0.0},
        // Beyond the double range: infinity, whatever the exponent's length.
        {"1e400", infinity},
        {"2e4294967296", infinity},
        {"1e99999999999", infinity},
        {"-1e99999999999", -infinity},
        {"0.0000001e316", infinity},
        {"1.7976931348623159e308", infinity},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        // Below it: the nearest subnormal, or zero of the number's sign.
        {"1e-320", 1e-320},
        {"4.9406564584124654e-324", smallestSubnormal},
        {"2e-324", 0.0},
        {"1e-99999999999", 0.0},
        {"-1e-99999999999", -0.0},
        {"1000000000000000000000e-99999999999", 0.0},
        // Every digit counts: rounded once, to the nearest.
        {"0.0000000000000000001", 1e-19},
        {"9007199254740993.0000000000000000001", 9007199254740994.0},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {"00000000000000000000000000000012.5", 12.5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_PRED2(sameDoubleAndSign, number_text::read(c.text), c.number);
    }
    EXPECT_TRUE(std::isnan(number_text::read("nan")));
    EXPECT_TRUE(std::isnan(number_text::read("  -NaN(1)")));
    EXPECT_EQ(number_text::read("na"), 0.0);

    // The leading number alone: nothing for the texts that begin with none,
    // which read() reads as 0, and what read() gives for every other.
    const std::set<std::string> noNumber = {"", "abc", "- 5", "+-1", ".", "in"};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const auto leading = number_text::readLeading(c.text);
        if (noNumber.count(c.text) != 0)
            EXPECT_EQ(leading, std::nullopt);
        else
            EXPECT_PRED2(sameDoubleAndSign, leading.value_or(-1234.5), c.number);
    }
    EXPECT_EQ(number_text::readLeading("na"), std::nullopt);
    EXPECT_TRUE(std::isnan(number_text::readLeading("-nan").value_or(0.0)));
}

TEST(NumberText, ValuesReadAsTheirNumberAndTextAsRead)
{
    constexpr auto infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(number_text::numberOf(juce::var(2.5)), 2.5);
    EXPECT_EQ(number_text::numberOf(juce::var(7)), 7.0);
    EXPECT_EQ(number_text::numberOf(juce::var(true)), 1.0);
    EXPECT_EQ(number_text::numberOf(juce::var()), 0.0);
    EXPECT_EQ(number_text::numberOf(juce::var("2e4294967296")), infinity);
    EXPECT_EQ(number_text::numberOf(juce::var(juce::Array<juce::var>{1})), 0.0);
}

// Alike where both read the same number; never alike where the framework
// would overflow its exponent (it is then not run at all).
TEST(NumberText, TellsTextTheFrameworkWouldReadOtherwise)
{
    const struct
    {
        const char* text;
        bool alike;
    } cases[] = {
        {"0.25", true},           {"-1.2345678901234567e+04", true},
        {" 12 dB", true},         {"abc", true},
        {"-inf", true},           {"nan", true},
        {"1e999", true},          {"1e-999", true},
        {"1e123456789", true},    {"1e1234567890", false},
        {"2e4294967296", false},  {"1e-99999999999", false},
        {"0e99999999999", false}, {"1e0000000000000000000000000001", true},
        {"0.0001e310", false},    {"0.0000000000000000001", false},
        {"1e-320", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(number_text::frameworkReadsAlike(c.text), c.alike) << c.text;
}

TEST(NumberText, ShortestTextReadsBackExactly)
{
    for (const double number :
         {0.1, -1.0 / 3.0, 1e300, 5e-310, 0.0, 123456.0, 1.7976931348623157e308})
    {
        const auto text = number_text::shortestText(number);
        EXPECT_EQ(number_text::read(text), number) << text;
    }
    EXPECT_EQ(number_text::shortestText(0.25), "2.5e-01");
    EXPECT_EQ(number_text::shortestText(std::numeric_limits<double>::infinity()), "inf");
}

// A stored number the framework would misread is kept as the number the
// plug-in reads, in a text every later conversion reads alike; beyond the
// double range it is left out as "1e999" is; ordinary texts stay as written.
TEST(NumberProperties, StoredNumbersTheFrameworkWouldMisreadAreRewrittenOrLeftOut)
{
    const struct
    {
        const char* stored;
        const char* kept; // null: left out
    } cases[] = {
        {"0.25", "0.25"},
        {" 1.5 Hz", " 1.5 Hz"},
        {"1e999", nullptr},
        {"2e4294967296", nullptr},
        {"-1e99999999999", nullptr},
        {"1e-99999999999", "0e+00"},
        {"0e99999999999", "0e+00"},
        {"0.0001e310", "1e+306"},
        {"9007199254740993.0000000000000000001", "9.007199254740994e+15"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        juce::ValueTree props(IDs::Props);
        juce::ValueTree anchor("Anchor0");
        props.appendChild(anchor, nullptr);
        props.setProperty(IDs::freeRate, c.stored, nullptr)
            .setProperty(IDs::rate, c.stored, nullptr);
        anchor.setProperty(IDs::tension, c.stored, nullptr);
        boundStoredNumbers(props);

        EXPECT_EQ(props[IDs::rate].toString(), c.stored) << "a text that is not a number stays";
        const std::pair<juce::ValueTree, juce::Identifier> places[] = {{props, IDs::freeRate},
                                                                       {anchor, IDs::tension}};
        for (const auto& [tree, name] : places)
        {
            ASSERT_EQ(tree.hasProperty(name), c.kept != nullptr);
            if (c.kept == nullptr)
                continue;
            EXPECT_EQ(tree[name].toString(), c.kept);
            EXPECT_TRUE(number_text::frameworkReadsAlike(tree[name].toString()));
            EXPECT_EQ(static_cast<double>(tree[name]), number_text::read(c.stored));
        }
    }
}
