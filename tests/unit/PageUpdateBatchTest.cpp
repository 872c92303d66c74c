#include "webview/protocol/PageUpdateBatch.h"

#include "PageScriptRunner.h"
#include "support/RecordingWebView.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
juce::var arc(const juce::String& controlId, double maxOffset)
{
    auto* object = new juce::DynamicObject();
    object->setProperty("controlId", controlId);
    object->setProperty("maxOffset", maxOffset);
    object->setProperty("minOffset", -maxOffset);
    object->setProperty("themeId", "cyberpunk");
    return juce::var(object);
}

juce::var positions(std::initializer_list<std::pair<const char*, double>> entries)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [id, phase] : entries)
        object->setProperty(id, phase);
    return juce::var(object);
}

void fillEverything(PageUpdateBatch& batch)
{
    batch.values.set("knob-1", 0.5);
    batch.displayValues.set("knob-1", "50 %");
    batch.modDepths.set("knob-1", 0.1);
    batch.modulatedDisplayValues.set("knob-1", "60 %");
    batch.modArcs.set("knob-1", juce::Array<juce::var>{arc("control-1", 0.1)});
    batch.lfoPositions = positions({{"lfo-1", 0.25}});
    batch.positionsDirty = true;
}

bool allMapsEmpty(const PageUpdateBatch& batch)
{
    return batch.values.size() == 0 && batch.displayValues.size() == 0 &&
           batch.modDepths.size() == 0 && batch.modulatedDisplayValues.size() == 0 &&
           batch.modArcs.size() == 0;
}

// Runs the recorded scripts in the page engine and returns the batch objects
// the page function received, parsed from the text it got.
juce::Array<juce::var> receivedBatches(const juce::var& pageResult)
{
    juce::Array<juce::var> batches;
    for (const auto& call : *pageResult["calls"].getArray())
        if (call["fn"].toString() == "handleReaperParamChangeBatch")
            batches.add(juce::JSON::parse(call["args"][0]["text"].toString()));
    return batches;
}

juce::StringArray keysOf(const juce::var& object)
{
    juce::StringArray keys;
    if (auto* dynamic = object.getDynamicObject())
        for (const auto& property : dynamic->getProperties())
            keys.add(property.name.toString());
    keys.sort(false);
    return keys;
}
} // namespace

TEST(PageUpdateBatch, WithoutALivePageAFlushDropsEverythingAndSendsNothing)
{
    for (const bool editorWasOpen : {false, true})
    {
        SCOPED_TRACE(editorWasOpen ? "editor closed" : "editor never opened");
        PageUpdateBatch batch;
        if (editorWasOpen)
        {
            auto view = std::make_unique<RecordingWebView>();
            batch.webView = view.get();
        }
        fillEverything(batch);

        batch.flushPageUpdates();

        EXPECT_TRUE(allMapsEmpty(batch));
        EXPECT_FALSE(batch.positionsDirty);

        // When a page appears, the first flush carries only what came after.
        RecordingWebView view;
        batch.webView = &view;
        batch.values.set("knob-2", 1.0);
        batch.flushPageUpdates();
        ASSERT_EQ(view.scripts.size(), 1);
        EXPECT_TRUE(view.scripts[0].contains("knob-2"));
        EXPECT_FALSE(view.scripts[0].contains("knob-1"));
    }
}

TEST(PageUpdateBatch, SendsOnlyWhenValuesArcsOrPositionsArePending)
{
    RecordingWebView view;
    PageUpdateBatch batch;
    batch.webView = &view;

    batch.flushPageUpdates();
    EXPECT_EQ(view.scripts.size(), 0) << "nothing pending";

    batch.displayValues.set("knob-1", "50 %");
    batch.modDepths.set("knob-1", 0.2);
    batch.modulatedDisplayValues.set("knob-1", "70 %");
    batch.flushPageUpdates();
    EXPECT_EQ(view.scripts.size(), 0) << "texts and depths alone wait for values or arcs";
    EXPECT_EQ(batch.displayValues.size(), 1);
    EXPECT_EQ(batch.modDepths.size(), 1);
    EXPECT_EQ(batch.modulatedDisplayValues.size(), 1);

    batch.lfoPositions = positions({{"lfo-1", 0.75}});
    batch.positionsDirty = true;
    batch.flushPageUpdates();
    ASSERT_EQ(view.scripts.size(), 1) << "positions alone";
    EXPECT_TRUE(view.scripts[0].startsWith("window.__LFO_POSITIONS__ = {"));
    EXPECT_FALSE(batch.positionsDirty);
    EXPECT_EQ(batch.displayValues.size(), 1) << "still waiting";

    batch.flushPageUpdates();
    EXPECT_EQ(view.scripts.size(), 1) << "positions are sent once per replacement";
}

// One flush with everything pending: one batch call, then the positions, and
// the page receives exactly the values written, hostile texts included.
TEST(PageUpdateBatch, FlushSendsOneBatchCallAndThenThePositions)
{
    RecordingWebView view;
    PageUpdateBatch batch;
    batch.webView = &view;

    const auto hostile = juce::String::fromUTF8("it's 5\" a\\b\nc \xe2\x80\xa8 ');alert(1);//");
    batch.values.set("knob-1", 0.1);
    batch.values.set("knob-1", 0.25); // the later write wins
    batch.values.set("macro-1", 1.0);
    batch.displayValues.set("knob-1", hostile);
    batch.modDepths.set("knob-1", -0.125);
    batch.modulatedDisplayValues.set("knob-1", "12.5 dB");
    batch.modArcs.set("knob-1",
                      juce::Array<juce::var>{arc("control-1", 0.5), arc("control-2", 0.25)});
    batch.lfoPositions = positions({{"lfo-1", 0.25}, {"lfo-2", 0.5}});
    batch.positionsDirty = true;

    batch.flushPageUpdates();

    ASSERT_EQ(view.scripts.size(), 2);
    EXPECT_TRUE(view.scripts[0].startsWith(
        "window.handleReaperParamChangeBatch && window.handleReaperParamChangeBatch("));
    EXPECT_TRUE(view.scripts[1].startsWith("window.__LFO_POSITIONS__ = "));
    EXPECT_TRUE(allMapsEmpty(batch));
    EXPECT_FALSE(batch.positionsDirty);
    EXPECT_TRUE(batch.lfoPositions.isObject()) << "positions are kept until replaced";

    const auto page = page_script::run(view.scripts);
    ASSERT_TRUE(page.isObject()) << "node could not be run";
    EXPECT_EQ(page["errors"].size(), 0) << juce::JSON::toString(page["errors"]);
    ASSERT_EQ(page["calls"].size(), 1) << juce::JSON::toString(page["calls"]);
    EXPECT_DOUBLE_EQ((double)page["globals"]["__LFO_POSITIONS__"]["lfo-2"], 0.5);

    const auto received = receivedBatches(page)[0];
    EXPECT_EQ(keysOf(received),
              juce::StringArray({"__displayValues__", "__modArcs__", "__modDepths__",
                                 "__modulatedDisplayValues__", "knob-1", "macro-1"}));
    EXPECT_DOUBLE_EQ((double)received["knob-1"], 0.25);
    EXPECT_DOUBLE_EQ((double)received["macro-1"], 1.0);
    EXPECT_EQ(received["__displayValues__"]["knob-1"].toString(), hostile);
    EXPECT_DOUBLE_EQ((double)received["__modDepths__"]["knob-1"], -0.125);
    EXPECT_EQ(received["__modulatedDisplayValues__"]["knob-1"].toString(), "12.5 dB");
    const auto arcs = received["__modArcs__"]["knob-1"];
    ASSERT_EQ(arcs.size(), 2);
    EXPECT_EQ(arcs[1]["controlId"].toString(), "control-2");
    EXPECT_DOUBLE_EQ((double)arcs[1]["minOffset"], -0.25);

    const auto pagePositions = page["globals"]["__LFO_POSITIONS__"];
    EXPECT_DOUBLE_EQ((double)pagePositions["lfo-1"], 0.25);
    EXPECT_DOUBLE_EQ((double)pagePositions["lfo-2"], 0.5);
}

TEST(PageUpdateBatch, ArcsAloneAreSentWithoutOtherSections)
{
    RecordingWebView view;
    PageUpdateBatch batch;
    batch.webView = &view;
    batch.modArcs.set("macro-1", juce::Array<juce::var>{arc("control-1", 0.5)});

    batch.flushPageUpdates();

    ASSERT_EQ(view.scripts.size(), 1);
    const auto page = page_script::run(view.scripts);
    ASSERT_TRUE(page.isObject()) << "node could not be run";
    const auto batches = receivedBatches(page);
    ASSERT_EQ(batches.size(), 1);
    EXPECT_EQ(keysOf(batches[0]), juce::StringArray({"__modArcs__"}));
}

TEST(PageUpdateBatch, PageAccessFollowsTheLifeOfTheWebView)
{
    WebViewRef reference;
    EXPECT_FALSE(isApplyingPageChange(reference));
    evaluateInPage(reference, "window.x = 1"); // no page: nothing happens

    auto view = std::make_unique<RecordingWebView>();
    reference = view.get();
    evaluateInPage(reference, "window.x = 1");
    EXPECT_EQ(view->scripts, juce::StringArray({"window.x = 1"}));

    EXPECT_FALSE(isApplyingPageChange(reference));
    view->structuralChangeGuard = true;
    EXPECT_TRUE(isApplyingPageChange(reference));

    view.reset();
    EXPECT_FALSE(isApplyingPageChange(reference));
    evaluateInPage(reference, "window.x = 2");
}
