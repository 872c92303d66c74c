#include "pagechannel/protocol/PageScript.h"

#include "PageScriptRunner.h"

#include <gtest/gtest.h>

namespace
{
struct HostileText
{
    const char* what;
    juce::String text;
};

std::vector<HostileText> hostileTextCases()
{
    return {
        {"single quote", "it's"},
        {"double quote", "5\""},
        {"backslash", "a\\b"},
        {"escaped quote", "a\\'b"},
        {"trailing backslash", "a\\"},
        {"line feed", "line\nbreak"},
        {"carriage return and line feed", "one\r\ntwo"},
        {"line separator", juce::String::fromUTF8("a\xe2\x80\xa8"
                                                  "b")},
        {"paragraph separator", juce::String::fromUTF8("a\xe2\x80\xa9"
                                                       "b")},
        {"breakout", "');alert(1);//"},
        {"double-quote breakout", "\");alert(1);//"},
        {"script close", "</script><script>alert(1)</script>"},
        {"non-ASCII",
         juce::String::fromUTF8("Gr\xc3\xbc\xc3\x9f"
                                "e \xe2\x80\x93 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\x9b")},
        {"control characters", juce::String::fromUTF8("\x01\x08\x09\x0b\x0c\x1b\x1f\x7f")},
        {"escape-like text", "\\u2028 \\n \\x41"},
        {"template syntax", "`${alert(1)}`"},
        {"JSON with both quotes", "{\"label\":\"it's \\\"5\\\"\"}"},
        {"empty", ""},
    };
}
} // namespace

// Each text goes into a page call the way every sender builds one, runs in a
// real JavaScript engine, and must arrive byte for byte as it was sent, with
// nothing else run.
TEST(PageScript, HostileTextsArriveUnchangedInThePage)
{
    const auto cases = hostileTextCases();
    juce::StringArray scripts;
    for (const auto& c : cases)
        scripts.add("window.receive && window.receive(" + scriptStringLiteral(c.text) + ")");

    const auto result = page_script::run(scripts);
    ASSERT_TRUE(result.isObject()) << "node could not be run";
    EXPECT_EQ(result["errors"].size(), 0) << juce::JSON::toString(result["errors"]);

    const auto* calls = result["calls"].getArray();
    ASSERT_NE(calls, nullptr);
    ASSERT_EQ(calls->size(), (int)cases.size()) << juce::JSON::toString(result["calls"]);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& call = calls->getReference((int)i);
        EXPECT_EQ(call["fn"].toString(), "receive") << cases[i].what;
        EXPECT_EQ(call["args"].size(), 1) << cases[i].what;
        EXPECT_EQ(call["args"][0]["utf8"].toString(), page_script::utf8Hex(cases[i].text))
            << cases[i].what;
    }
}

// The literal must also be safe where the engine never sees it whole: inside
// an HTML script block and on transports that split lines.
TEST(PageScript, LiteralHoldsNoRawLineTerminatorOrScriptClose)
{
    for (const auto& c : hostileTextCases())
    {
        const auto literal = scriptStringLiteral(c.text);
        EXPECT_TRUE(literal.startsWithChar('\'') && literal.endsWithChar('\'')) << c.what;
        EXPECT_FALSE(literal.containsAnyOf(juce::String::fromUTF8("\r\n\xe2\x80\xa8\xe2\x80\xa9")))
            << c.what;
        EXPECT_FALSE(literal.containsIgnoreCase("</")) << c.what;
    }
}
