// The JSON texts that page messages carry, read by the page's own JSON.parse
// (in Node.js), with texts that hold control characters and the characters
// that end strings and scripts.

#include "pagechannel/protocol/TreePageMessages.h"
#include "extension/pagemessages/NodeNotices.h"
#include "modulation/timerside/TimerSideUpdateSteps.h"
#include "foundation/shared/Identifiers.h"
#include "support/RecordingWebView.h"
#include "support/VarObject.h"
#include "unit/PageScriptRunner.h"
#include "pagechannel/protocol/JsonText.h"
#include "pagechannel/protocol/PageScript.h"
#include "pagechannel/protocol/PageUpdateBatch.h"

#include <gtest/gtest.h>

namespace
{

// U+0001, U+0007 (which the framework's JSON writer writes as "\a"), U+001F
// and DEL, with quotes, a backslash, a line break, U+2028, a script end and
// a non-ASCII letter.
juce::String hostile()
{
    juce::String text;
    for (const juce::juce_wchar c : {0x01, 0x07, 0x1f, 0x7f})
        text << "<" << juce::String::charToString(c) << ">";
    return text + juce::String(juce::CharPointer_UTF8("'\"\\\n\xe2\x80\xa8</script>\xc3\xbc"));
}

// The one call that `script` makes in the page: its function's name and
// what the page's JSON.parse reads from its text argument.
struct Received
{
    juce::String function;
    juce::var json;
    juce::String parseError;
};

// {text: value}, with a key that a const char* could not carry.
juce::var keyedBy(const juce::String& text, const juce::var& value)
{
    auto* o = new juce::DynamicObject();
    o->setProperty(juce::Identifier(text), value);
    return o;
}

Received receivedBy(const juce::String& script)
{
    const auto result = page_script::run({script});
    if (!result.isObject())
        return {"node could not be run", {}, {}};
    if (result["errors"].size() != 0 || result["calls"].size() != 1)
        return {"script failed: " + juce::JSON::toString(result, true), {}, {}};
    const auto& call = result["calls"][0];
    const auto& parsed = call["args"][0]["json"];
    return {call["fn"].toString(), parsed["value"], parsed["error"].toString()};
}
} // namespace

TEST(PageMessageJson, EverySenderGivesThePageJsonItsParserAccepts)
{
    const auto text = hostile();

    juce::ValueTree knob{"Param1"};
    knob.setProperty(IDs::id, "knob-" + text, nullptr);
    knob.setProperty(IDs::Text, text, nullptr);
    knob.setProperty(IDs::theme, text, nullptr);

    juce::ValueTree macro{"Macro1"};
    macro.setProperty(IDs::id, text, nullptr);
    macro.setProperty(IDs::Min, 0.1, nullptr);
    macro.setProperty(IDs::Max, 0.9, nullptr);

    const struct
    {
        const char* sender;
        juce::String script;
        juce::String function;
        juce::var expected; // the properties that must arrive as sent
    } cases[] = {
        {"node added", nodeAddedScript(knob), "handleNodeAdded",
         test_support::object(
             {{"id", "knob-" + text}, {"label", text}, {"theme", text}, {"type", "knob"}})},
        {"range", rangeMessageScript(macro), "setRangeMinMax",
         test_support::object({{"id", text}, {"rangeMin", 0.1}, {"rangeMax", 0.9}})},
        {"LFO rate", rateMessageScript(macro, text), "setLfoRate",
         test_support::object({{"id", text}, {"rate", text}})},
        {"LFO property", timer_side_update::lfoPropScript({text, text, 0.0, text, true}),
         "handleLfoPropUpdate",
         test_support::object({{"nodeId", text}, {"prop", text}, {"val", text}})},
        {"any record", guardedWindowCall("f", json_text::toString(keyedBy(text, text))), "f",
         keyedBy(text, text)},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sender);
        const auto received = receivedBy(c.script);
        ASSERT_EQ(received.function, c.function);
        ASSERT_TRUE(received.parseError.isEmpty()) << received.parseError;
        for (const auto& property : c.expected.getDynamicObject()->getProperties())
            EXPECT_EQ(received.json[property.name], property.value) << property.name.toString();
    }
}

TEST(PageMessageJson, LfoPositionsAndBase64RepliesCarryTheTextIntact)
{
    const auto text = hostile();

    RecordingWebView view;
    PageUpdateBatch batch;
    batch.webView = &view;
    batch.lfoPositions = keyedBy(text, 0.25);
    batch.positionsDirty = true;
    batch.flushPageUpdates();
    ASSERT_EQ(view.scripts.size(), 1);

    const auto json = json_text::toString(juce::Array<juce::var>{text, 1.5, true});
    const auto reply = base64EventScript("patchesLoaded", json);
    EXPECT_TRUE(
        reply.startsWith("window.dispatchEvent(new CustomEvent('patchesLoaded', { detail: '"));

    const auto result = page_script::run({view.scripts[0], reply});
    ASSERT_TRUE(result.isObject()) << "node could not be run";
    EXPECT_EQ(result["errors"].size(), 0) << juce::JSON::toString(result["errors"]);
    EXPECT_DOUBLE_EQ((double)result["globals"]["__LFO_POSITIONS__"][juce::Identifier(text)], 0.25);

    ASSERT_EQ(result["calls"].size(), 1);
    EXPECT_EQ(result["calls"][0]["fn"].toString(), "dispatchEvent");
    const auto& event = result["calls"][0]["args"][0];
    EXPECT_EQ(event["type"].toString(), "patchesLoaded");
    juce::MemoryOutputStream decoded;
    ASSERT_TRUE(juce::Base64::convertFromBase64(decoded, event["detail"].toString()));
    EXPECT_EQ(decoded.toUTF8(), json);
}
