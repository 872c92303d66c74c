/*
 * Checks the message that tells the page about a new node, from tree to JSON to script. The knob
 * test runs the script through page_script and parses the argument as the page would, which covers
 * the escaping as well as the values. The test of the other kinds parses the JSON directly, and
 * the last one follows the script through a PageUpdateBatch into a recording view.
 */
#include "extension/pagemessages/NodeNotices.h"
#include "foundation/shared/Identifiers.h"
#include "support/JsonMatch.h"
#include "support/RecordingWebView.h"
#include "support/StateTrees.h"
#include "unit/PageScriptRunner.h"
#include "pagechannel/protocol/PageUpdateBatch.h"

#include <gtest/gtest.h>

namespace
{
juce::ValueTree node(const juce::String& type, const juce::String& id)
{
    juce::ValueTree tree{type};
    tree.setProperty("id", id, nullptr);
    return tree;
}

// The object the page's handleNodeAdded receives, parsed as the page does.
juce::var received(const juce::ValueTree& tree)
{
    const auto result = page_script::run({nodeAddedScript(tree)});
    // An empty value stands for a script that could not be run or did not make exactly one call,
    // so callers must check isObject() before reading keys.
    if (!result.isObject() || result["calls"].size() != 1)
        return {};
    EXPECT_EQ(result["calls"][0]["fn"].toString(), "handleNodeAdded");
    return juce::JSON::parse(result["calls"][0]["args"][0]["text"].toString());
}
} // namespace

TEST(NodeNotices, AKnobReachesThePageWithItsPlaceTypeAndValueWhateverItsLabelHolds)
{
    auto knob = node("Param2", "knob-0123");
    knob.setProperty(IDs::X, 400, nullptr);
    knob.setProperty(IDs::Y, "200", nullptr); // restored state: text
    knob.setProperty(IDs::BaseValue, 0.25, nullptr);
    // Quotes, a backslash, a line feed, the line separator U+2028 and a closing script tag could
    // each end or break a script string if they were not escaped.
    const auto label =
        juce::String(juce::CharPointer_UTF8("Tom's \"big\" \\ knob\n\xe2\x80\xa8</script>"));
    knob.setProperty(IDs::Text, label, nullptr);
    knob.setProperty(IDs::theme, "neon", nullptr);

    const auto object = received(knob);
    ASSERT_TRUE(object.isObject()) << "node could not be run, or the page could not parse it";
    // The comparison covers the order of the keys as well as their names.
    EXPECT_EQ(jsonKeys(object),
              juce::StringArray({"id", "x", "y", "label", "theme", "type", "paramId", "value"}));
    EXPECT_EQ((int)object["x"], 400);
    EXPECT_EQ((int)object["y"], 200);
    EXPECT_EQ(object["label"].toString(), label);
    EXPECT_EQ(object["type"].toString(), "knob");
    // paramId is the tree's type, not its id; value comes from BaseValue.
    EXPECT_EQ(object["paramId"].toString(), "Param2");
    EXPECT_DOUBLE_EQ((double)object["value"], 0.25);
}

TEST(NodeNotices, EachKindCarriesItsOwnKeys)
{
    auto macro = node("Macro1", "macro-1");
    macro.setProperty(IDs::Value, 0.5, nullptr);
    macro.setProperty(IDs::Color, "#ff0000", nullptr);
    auto withAnchors = node("LFO1", "lfo-1");
    auto props = state_trees::modulatorProps(false, {});
    // The loop index is also the x, so the points lie at 0 and 1.
    for (int i = 0; i < 2; ++i)
        props.appendChild(state_trees::anchor(i + 1, i, 0.5, 0.25), nullptr);
    // A child that is not an anchor, which must not appear in the list: two anchors are expected
    // below.
    props.appendChild(juce::ValueTree{"Other"}, nullptr);
    withAnchors.appendChild(props, nullptr);
    auto noAnchors = node("LFO2", "lfo-2");
    noAnchors.appendChild(state_trees::modulatorProps(false, {}), nullptr);

    // An LFO with an empty Props still gets an anchors key, holding an empty list, while one with
    // no Props gets none. The comment node has no type key, and the Param node here, unlike the
    // knob above, carries neither paramId nor value.
    const struct
    {
        juce::ValueTree tree;
        juce::StringArray keys;
    } cases[] = {
        {macro, {"id", "x", "y", "label", "theme", "type", "value", "color"}},
        {node("Param1", "control-1"), {"id", "x", "y", "label", "theme", "type"}},
        {withAnchors, {"id", "x", "y", "label", "theme", "type", "anchors"}},
        {noAnchors, {"id", "x", "y", "label", "theme", "type", "anchors"}},
        {node("LFO3", "lfo-3"), {"id", "x", "y", "label", "theme", "type"}},
        {node("Comment1", "comment-1"), {"id", "x", "y", "label", "theme"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tree.getType().toString());
        const auto object = juce::JSON::parse(nodeAddedJson(c.tree));
        EXPECT_EQ(jsonKeys(object), c.keys);
        // The JSON has to stay on one line.
        EXPECT_FALSE(nodeAddedJson(c.tree).containsChar('\n'));
    }
    const auto macroObject = juce::JSON::parse(nodeAddedJson(macro));
    EXPECT_EQ(macroObject["type"].toString(), "macro");
    EXPECT_EQ(macroObject["color"].toString(), "#ff0000");
    const auto anchors = juce::JSON::parse(nodeAddedJson(withAnchors))["anchors"];
    EXPECT_EQ(juce::JSON::parse(nodeAddedJson(withAnchors))["type"].toString(), "lfoDrawer");
    ASSERT_EQ(anchors.size(), 2);
    EXPECT_DOUBLE_EQ((double)anchors[1]["x"], 1.0);
    EXPECT_DOUBLE_EQ((double)anchors[1]["tension"], 0.25);
    EXPECT_EQ(juce::JSON::parse(nodeAddedJson(noAnchors))["anchors"].size(), 0);
}

TEST(NodeNotices, NothingIsSentOrKeptWhileTheEditorIsClosed)
{
    PageUpdateBatch batch;
    // No view is attached yet. The notice must be dropped, not queued, or the flush below would
    // deliver it to a view opened later.
    sendNodeAdded(batch, node("Macro1", "macro-1"));
    RecordingWebView view;
    batch.webView = &view;
    batch.flushPageUpdates();
    EXPECT_TRUE(view.scripts.isEmpty());
    // With a view attached the script goes out at once, without a flush.
    sendNodeAdded(batch, node("Macro1", "macro-1"));
    EXPECT_EQ(view.scripts.size(), 1);
}
