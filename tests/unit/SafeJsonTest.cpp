// The one JSON reader for text from outside (depth refused before the
// framework's recursive parser sees it, surrogate escapes read as the
// characters they encode), and our JSON writer's promise of well-formed
// UTF-8 whatever a text holds.

#include "foundation/state/SafeJson.h"
#include "pagechannel/protocol/JsonText.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
juce::String repeated(const juce::String& piece, int count)
{
    return juce::String::repeatedString(piece, count);
}

juce::String nestedArrays(int depth)
{
    // The innermost pair is an empty array, so the depth equals the number of opening brackets.
    return repeated("[", depth) + repeated("]", depth);
}

// Raw bytes as a text, well-formed or not.
juce::String rawText(const char* bytes)
{
    // The bytes are taken up to the first zero byte, so a case cannot contain one.
    return juce::String(juce::CharPointer_UTF8(bytes));
}

std::string bytesOf(const juce::String& text)
{
    // Comparing as std::string checks the exact bytes and their number, so two texts that merely
    // look alike do not pass as equal.
    return {text.toRawUTF8(), text.getNumBytesAsUTF8()};
}
} // namespace

TEST(SafeJson, TextNestedDeeperThanTheLimitIsRefusedAsTheParserWouldCountIt)
{
    const int limit = safe_json::maxDepth;
    // Brackets inside a string do not count, and an escaped quote does not end the string. The
    // parser also accepts single-quoted strings, so the double quote in '"' opens nothing and the
    // arrays after it count: 1 + limit is one too many. The bytes C1 9B decode to an opening
    // bracket, giving 1 + 1 + (limit - 1), again one too many. In the last row depth falls at each
    // closing bracket, so three siblings still reach only the limit.
    const struct
    {
        const char* what;
        juce::String text;
        bool read;
    } cases[] = {
        {"at the limit", nestedArrays(limit), true},
        {"one level more", nestedArrays(limit + 1), false},
        {"100,000 arrays", nestedArrays(100000), false},
        {"objects", repeated("{\"a\":", limit + 1) + "1" + repeated("}", limit + 1), false},
        {"brackets in a string", "[\"" + repeated("[{", 100000) + "\"]", true},
        {"after an escaped quote", "[\"\\\"" + repeated("[", 1000) + "\"]", true},
        {"a single-quoted string holding a double quote", "['\"', " + nestedArrays(limit) + "]",
         false},
        {"over-long encodings of brackets", rawText("[\xc1\x9b") + nestedArrays(limit - 1) + "]]",
         false},
        {"closed and opened again", "[" + repeated(nestedArrays(limit - 1) + ",", 3) + "[]]", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(safe_json::depthIsWithin(c.text), c.read);
        // A refused text parses to a void value, so the depth check and the parser must agree on
        // each row.
        EXPECT_EQ(safe_json::parse(c.text).isVoid(), !c.read);
    }
}

TEST(SafeJson, SurrogateEscapesReadAsTheCharactersTheyEncodeAndLoneOnesAsReplacement)
{
    // D83C followed by DFB8 encodes U+1F3B8, the bytes F0 9F 8E B8. A half without its partner
    // becomes U+FFFD, the bytes EF BF BD, and what follows it is kept: after two high halves the
    // second still pairs with the low one. A doubled backslash is an escaped backslash, so the
    // letters after it stay plain text. Some expected literals are split because a hex escape
    // would otherwise swallow the next letter as another digit.
    const struct
    {
        const char* json;
        const char* utf8;
    } cases[] = {
        {R"("Bass \ud83c\udfb8")", "Bass \xf0\x9f\x8e\xb8"},
        {R"("\uD83C\uDFB8!")", "\xf0\x9f\x8e\xb8!"},
        {R"("a\ud83cb")", "a\xef\xbf\xbd"
                          "b"},
        {R"("\udfb8")", "\xef\xbf\xbd"},
        {R"("\ud83c\ud83c\udfb8")", "\xef\xbf\xbd\xf0\x9f\x8e\xb8"},
        {R"("\udfb8\ud83c")", "\xef\xbf\xbd\xef\xbf\xbd"},
        {R"("\ud83c\u0041")", "\xef\xbf\xbd"
                              "A"},
        {R"("\\ud83c")", "\\ud83c"},
        {R"("\u00e9\n")", "\xc3\xa9\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.json);
        // Each text is tried as an array element, as a property name and as a bare value, since
        // the repair has to work in all three places.
        const auto value = safe_json::parse(juce::String("[") + c.json + "]");
        ASSERT_TRUE(value.isArray());
        EXPECT_EQ(bytesOf(value[0].toString()), c.utf8);

        const auto key = safe_json::parse(juce::String("{") + c.json + ": 1}");
        ASSERT_TRUE(key.isObject());
        EXPECT_EQ(bytesOf(key.getDynamicObject()->getProperties().getName(0).toString()), c.utf8);
        EXPECT_EQ(bytesOf(safe_json::parseValue(c.json).toString()), c.utf8);
    }
}

// The parser adds an integer up digit by digit in 64 bits, and an exponent
// in 32, without looking for overflow.
TEST(SafeJson, NumbersBeyondWhatTheParserAddsUpReadAsTheNearestDouble)
{
    const auto infinity = std::numeric_limits<double>::infinity();
    // 9223372036854775807 is the largest 64-bit integer and stays an integer; one more becomes a
    // double. So does -9223372036854775808, although it would fit. Leading zeros do not count
    // towards the size, so the 28-digit text is just 12, and the padded exponent is just 2. An
    // exponent too large for 32 bits gives infinity, or 0 when negative.
    const struct
    {
        const char* json;
        juce::var value;
    } cases[] = {
        {"9223372036854775807", juce::var(juce::int64{9223372036854775807})},
        {"-42", juce::var(-42)},
        {"0000000000000000000000000012", juce::var(12)},
        {"9223372036854775808", juce::var(9223372036854775808.0)},
        {"-9223372036854775808", juce::var(-9223372036854775808.0)},
        {"2147483214748364864123", juce::var(2147483214748364864123.0)},
        {"12345678901234567890123.5e-3", juce::var(12345678901234567890.1235)},
        {"1e99999999999", juce::var(infinity)},
        {"-1E+00000000000000000002", juce::var(-100.0)},
        {"1e-99999999999", juce::var(0.0)},
        {"1.5e300", juce::var(1.5e300)},
        {"3.25", juce::var(3.25)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.json);
        // The quoted digits beside the number show that the handling of large numbers leaves the
        // contents of strings alone.
        const auto value =
            safe_json::parse(juce::String("[") + c.json + ", \"9223372036854775808\"]");
        ASSERT_TRUE(value.isArray());
        // Only double against non-double is compared, so it does not matter whether an integer is
        // held in 32 or 64 bits.
        EXPECT_EQ(value[0].isDouble(), c.value.isDouble());
        EXPECT_EQ(static_cast<double>(value[0]), static_cast<double>(c.value));
        EXPECT_EQ(value[1].toString(), "9223372036854775808"); // a string stays as written
        EXPECT_EQ(static_cast<double>(safe_json::parseValue(c.json)), static_cast<double>(c.value));
    }

    // The parser decodes over-long encodings of digits as the digits.
    const auto overLong = safe_json::parse("[" + repeated(rawText("\xc0\xb1"), 25) + "]");
    ASSERT_TRUE(overLong.isArray());
    EXPECT_EQ(static_cast<double>(overLong[0]), 1111111111111111111111111.0);
}

TEST(JsonText, EveryTextIsWrittenAsWellFormedUtf8)
{
    // Surrogates stored as three-byte sequences are joined when they form a pair and replaced when
    // alone. The number of replacements depends on how the bytes are broken: an over-long two-byte
    // form or a sequence cut short gives one per byte, while an over-long three-byte form or a
    // value beyond U+10FFFF gives one for the whole sequence. In the last row the quote after the
    // broken lead byte must survive and be escaped, or it would end the string early.
    const struct
    {
        const char* what;
        const char* bytes;
        const char* written;
    } cases[] = {
        {"well-formed",
         "Gr\xc3\xbc\xc3\x9f"
         "e \xe6\x97\xa5 \xf0\x9f\x8e\x9b",
         "Gr\xc3\xbc\xc3\x9f"
         "e \xe6\x97\xa5 \xf0\x9f\x8e\x9b"},
        {"a surrogate pair as two sequences", "Bass \xed\xa0\xbc\xed\xbe\xb8",
         "Bass \xf0\x9f\x8e\xb8"},
        {"a lone high surrogate",
         "a\xed\xa0\xbc"
         "b",
         "a\xef\xbf\xbd"
         "b"},
        {"a lone low surrogate", "\xed\xbe\xb8", "\xef\xbf\xbd"},
        {"two high surrogates", "\xed\xa0\xbc\xed\xa0\xbc", "\xef\xbf\xbd\xef\xbf\xbd"},
        {"an over-long quote", "\xc0\xa2", "\xef\xbf\xbd\xef\xbf\xbd"},
        {"an over-long slash", "\xe0\x80\xaf", "\xef\xbf\xbd"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\xef\xbf\xbd"},
        {"a stray byte",
         "a\xff"
         "b",
         "a\xef\xbf\xbd"
         "b"},
        {"cut short at the end", "x\xe2\x82", "x\xef\xbf\xbd\xef\xbf\xbd"},
        {"cut short before a quote", "\xe2\"", "\xef\xbf\xbd\\\""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string out;
        json_text::appendString(out, rawText(c.bytes));
        // appendString writes the surrounding quotes itself, so they are added to the expected
        // text here.
        EXPECT_EQ(out, std::string("\"") + c.written + "\"");
        // This covers the whole output independently of the table, so a mistake in an expected
        // text cannot hide malformed UTF-8.
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(out.data(), (int)out.size()));
    }
}
