/*
 * Turns property pushes into page scripts, runs them together in Node and parses the text each
 * handler call received, so escaping is judged by a real script engine and not by comparing
 * strings.
 */
#include "modulation/timerside/TimerSideUpdateSteps.h"
#include "unit/PageScriptRunner.h"

#include <gtest/gtest.h>

#include <limits>

TEST(LfoPropScript, ThePageParsesEveryPushWhateverItsTextsHold)
{
    // Holds both quote kinds, a backslash, a newline, the U+2028 line separator and a closing
    // script tag, which can each end a literal or script element early if left unescaped.
    const auto hostile = juce::String(juce::CharPointer_UTF8("a'b\"c\\d\ne\xe2\x80\xa8</script>"));
    // The last field selects the text over the number: the second row must arrive as "1/4", not 0.
    const LfoPropPush pushes[] = {
        {"lfo-1", "freeRate", 0.25, {}, false},
        {"lfo-1", "rate", 0.0, "1/4", true},
        {hostile, hostile, 0.0, hostile, true},
        {"lfo-2", "morphValue", std::numeric_limits<double>::quiet_NaN(), {}, false},
    };
    juce::StringArray scripts;
    for (const auto& push : pushes)
        scripts.add(timer_side_update::lfoPropScript(push));
    EXPECT_TRUE(scripts[0].endsWith(":0.250000}')")) << scripts[0];

    const auto result = page_script::run(scripts);
    ASSERT_TRUE(result.isObject()) << "node could not be run";
    EXPECT_EQ(result["errors"].size(), 0) << juce::JSON::toString(result["errors"]);
    ASSERT_EQ(result["calls"].size(), 4);
    juce::Array<juce::var> received;
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(result["calls"][i]["fn"].toString(), "handleLfoPropUpdate");
        received.add(juce::JSON::parse(result["calls"][i]["args"][0]["text"].toString()));
        ASSERT_TRUE(received[i].isObject()) << result["calls"][i]["args"][0]["text"].toString();
    }
    EXPECT_DOUBLE_EQ((double)received[0]["val"], 0.25);
    EXPECT_EQ(received[1]["val"].toString(), "1/4");
    EXPECT_TRUE(received[1]["val"].isString());
    EXPECT_EQ(received[2]["nodeId"].toString(), hostile);
    EXPECT_EQ(received[2]["prop"].toString(), hostile);
    EXPECT_EQ(received[2]["val"].toString(), hostile);
    // JSON has no NaN, so the value has to travel as null to keep the text parseable.
    EXPECT_TRUE(received[3]["val"].isVoid()) << "not a number: null";
}
