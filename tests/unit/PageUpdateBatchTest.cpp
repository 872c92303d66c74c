/*
 * Fills a batch with pending page updates, flushes it and checks the scripts that reach a
 * recording web view. Where the content counts, those scripts run in the page engine and the JSON
 * text the page function got is parsed back. A flush depends on what earlier flushes sent to the
 * same page, so the delta tests keep one batch alive over several ticks and look at what each tick
 * sent. The last large test plays one seeded sequence of ticks through two batches, one forced to
 * send everything and one left to send differences, and compares the pair with a stored fixture.
 */
#include "pagechannel/protocol/PageUpdateBatch.h"

#include "PageScriptRunner.h"
#include "support/JsonMatch.h"
#include "support/PageFixture.h"
#include "support/RecordingWebView.h"
#include "support/VarObject.h"
#include "pagechannel/protocol/JsonText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace
{
// The two offsets mirror each other around zero: arc("control-1", 0.5) gets minOffset -0.5. A
// negative maxOffset swaps the signs, which recordedTicks uses for its second arcs.
juce::var arc(const juce::String& controlId, double maxOffset)
{
    // DynamicObject is reference counted; the var returned below takes the reference that keeps it
    // alive and later frees it.
    auto* object = new juce::DynamicObject();
    object->setProperty("controlId", controlId);
    object->setProperty("maxOffset", maxOffset);
    object->setProperty("minOffset", -maxOffset);
    object->setProperty("themeId", "cyberpunk");
    return juce::var(object);
}

// Builds a new object on each call, so assigning an equal result again tests comparison by content
// and not by identity. An id given twice keeps its last phase.
juce::var positions(std::initializer_list<std::pair<const char*, double>> entries)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [id, phase] : entries)
        object->setProperty(id, phase);
    return juce::var(object);
}

// Uses one id in every map, so a test can search the sent scripts for "knob-1" to learn whether
// any of this got through.
void fillEverything(PageUpdateBatch& batch)
{
    batch.values.set("knob-1", 0.5);
    batch.displayValues.set("knob-1", "50 %");
    batch.modDepths.set("knob-1", 0.1);
    batch.modulatedDisplayValues.set("knob-1", "60 %");
    batch.modArcs.set("knob-1", juce::Array<juce::var>{arc("control-1", 0.1)});
    batch.lfoPositions = positions({{"lfo-1", 0.25}});
    // Whoever replaces the positions raises this flag as well; the flush lowers it.
    batch.positionsDirty = true;
}

// Leaves the positions out, because they stay in the batch after a flush; their pending state is
// in positionsDirty.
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
    // The result must hold a calls array, since its pointer is dereferenced here. Calls to other
    // functions are skipped and the order is kept, so entry i is the i-th batch the page received.
    for (const auto& call : *pageResult["calls"].getArray())
        if (call["fn"].toString() == "handleReaperParamChangeBatch")
            batches.add(juce::JSON::parse(call["args"][0]["text"].toString()));
    return batches;
}

// A value that is no object gives an empty list.
juce::StringArray keysOf(const juce::var& object)
{
    juce::StringArray keys;
    if (auto* dynamic = object.getDynamicObject())
        for (const auto& property : dynamic->getProperties())
            keys.add(property.name.toString());
    // Sorting makes the result independent of the order in which keys were written. An underscore
    // sorts before lower-case letters, so the expected lists name the sections first and node ids
    // such as knob-1 after them.
    keys.sort(false);
    return keys;
}
} // namespace

// Covers both ways of having no page: webView was not set at all, or the view it was set to has
// been destroyed since.
TEST(PageUpdateBatch, WithoutALivePageAFlushDropsEverythingAndSendsNothing)
{
    for (const bool editorWasOpen : {false, true})
    {
        SCOPED_TRACE(editorWasOpen ? "editor closed" : "editor never opened");
        PageUpdateBatch batch;
        if (editorWasOpen)
        {
            // Destroyed at the end of this block and thus before the flush. Nobody tells the
            // batch, so webView has to notice it by itself.
            auto view = std::make_unique<RecordingWebView>();
            batch.webView = view.get();
        }
        fillEverything(batch);

        batch.flushPageUpdates();

        // The entries are gone although no page took them. With a live page, entries that cannot
        // go out yet are kept instead, as the next test shows.
        EXPECT_TRUE(allMapsEmpty(batch));
        EXPECT_FALSE(batch.positionsDirty);

        // When a page appears, the first flush carries only what came after.
        RecordingWebView view;
        batch.webView = &view;
        batch.values.set("knob-2", 1.0);
        batch.flushPageUpdates();
        // A single script also shows that the earlier positions were dropped, because they would
        // have gone out as a second one.
        ASSERT_EQ(view.scripts.size(), 1);
        EXPECT_TRUE(view.scripts[0].contains("knob-2"));
        EXPECT_FALSE(view.scripts[0].contains("knob-1"));
    }
}

// The steps share one batch and build on each other: the display text written in the second step
// is still pending in the last.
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
    // A flush that sends no batch to a live page must leave these entries in place, or the text of
    // a knob would be lost before its value arrives.
    EXPECT_EQ(batch.displayValues.size(), 1);
    EXPECT_EQ(batch.modDepths.size(), 1);
    EXPECT_EQ(batch.modulatedDisplayValues.size(), 1);

    batch.lfoPositions = positions({{"lfo-1", 0.75}});
    batch.positionsDirty = true;
    batch.flushPageUpdates();
    ASSERT_EQ(view.scripts.size(), 1) << "positions alone";
    // Positions go out as a plain assignment of an object, while a batch is an argument of a
    // function call. That is why they need no value or arc to travel with.
    EXPECT_TRUE(view.scripts[0].startsWith("window.__LFO_POSITIONS__ = {"));
    EXPECT_FALSE(batch.positionsDirty);
    EXPECT_EQ(batch.displayValues.size(), 1) << "still waiting";

    // The positions are still stored but the flag is down, so this flush has nothing to do.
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

    // The batch is JSON text handed over as a string argument, so this text passes through two
    // levels of escaping, the JSON one and the script one. Both have to be undone exactly for the
    // comparison further down to hold.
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

    // One script for the batch and one for the positions, in this order, however many maps were
    // filled.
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
    // The count is 1 with two scripts run: the positions script calls no function and shows up
    // under globals instead.
    ASSERT_EQ(page["calls"].size(), 1) << juce::JSON::toString(page["calls"]);
    EXPECT_DOUBLE_EQ((double)page["globals"]["__LFO_POSITIONS__"]["lfo-2"], 0.5);

    const auto received = receivedBatches(page)[0];
    // Values stand at the top level under their node ids, and each other map has a section of its
    // own with underscores around its name. There is no "__delta__" key, since this page has
    // received nothing before.
    EXPECT_EQ(keysOf(received),
              juce::StringArray({"__displayValues__", "__modArcs__", "__modDepths__",
                                 "__modulatedDisplayValues__", "knob-1", "macro-1"}));
    EXPECT_DOUBLE_EQ((double)received["knob-1"], 0.25);
    EXPECT_DOUBLE_EQ((double)received["macro-1"], 1.0);
    EXPECT_EQ(received["__displayValues__"]["knob-1"].toString(), hostile);
    EXPECT_DOUBLE_EQ((double)received["__modDepths__"]["knob-1"], -0.125);
    EXPECT_EQ(received["__modulatedDisplayValues__"]["knob-1"].toString(), "12.5 dB");
    const auto arcs = received["__modArcs__"]["knob-1"];
    // Both arcs of the knob arrive in the order written, so index 1 is control-2 with 0.25 and its
    // mirrored minimum of -0.25.
    ASSERT_EQ(arcs.size(), 2);
    EXPECT_EQ(arcs[1]["controlId"].toString(), "control-2");
    EXPECT_DOUBLE_EQ((double)arcs[1]["minOffset"], -0.25);

    const auto pagePositions = page["globals"]["__LFO_POSITIONS__"];
    EXPECT_DOUBLE_EQ((double)pagePositions["lfo-1"], 0.25);
    EXPECT_DOUBLE_EQ((double)pagePositions["lfo-2"], 0.5);
}

// Arcs are enough to cause a batch, and a map with no entries leaves its section out of the JSON
// rather than sending an empty one.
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

// A reference that was not set and one whose view is gone behave alike: scripts go nowhere and no
// page change is reported.
TEST(PageUpdateBatch, PageAccessFollowsTheLifeOfTheWebView)
{
    WebViewRef reference;
    EXPECT_FALSE(isApplyingPageChange(reference));
    evaluateInPage(reference, "window.x = 1"); // no page: nothing happens

    auto view = std::make_unique<RecordingWebView>();
    reference = view.get();
    evaluateInPage(reference, "window.x = 1");
    // Exactly one entry: the script evaluated before the view existed was dropped, not queued for
    // it.
    EXPECT_EQ(view->scripts, juce::StringArray({"window.x = 1"}));

    EXPECT_FALSE(isApplyingPageChange(reference));
    // With a live view, the answer follows this flag of the view.
    view->structuralChangeGuard = true;
    EXPECT_TRUE(isApplyingPageChange(reference));

    // The guard is still true when the view goes, so the false expected next comes from the
    // missing view and not from the flag.
    view.reset();
    EXPECT_FALSE(isApplyingPageChange(reference));
    evaluateInPage(reference, "window.x = 2");
}

namespace
{
// A page that keeps what it was sent: flushes record scripts, and the batch
// texts come back parsed through the page engine.
struct DeltaPage
{
    // Declared before the batch that refers to it, so it is destroyed after the batch.
    RecordingWebView view;
    PageUpdateBatch batch;

    DeltaPage() { batch.webView = &view; }

    // One tick's picture of a knob, as the timer side writes it.
    void knob(const juce::String& id, double value, const juce::String& text,
              std::optional<double> depth = {}, const juce::var& arcs = {})
    {
        batch.values.set(id, value);
        batch.displayValues.set(id, text);
        // A knob without a depth counts as not modulated in this tick. Arcs passed along with it
        // are ignored, and no modulated text is written.
        if (!depth)
            return;
        batch.modDepths.set(id, *depth);
        // Derived from the plain text, so a change of the display text changes this one too: "-3
        // dB" gives "-3 dB*".
        batch.modulatedDisplayValues.set(id, text + "*");
        if (!arcs.isVoid())
            batch.modArcs.set(id, arcs);
    }

    // The batches the page received from the flushes since the last call;
    // void for a flush that sent none.
    juce::Array<juce::var> flushes(int count, const std::function<void(int)>& fill)
    {
        juce::StringArray scripts;
        // The tick each gathered script came from. If tick 1 of four sends nothing, this holds 0,
        // 2, 3, and the second batch received belongs in slot 2 of the result.
        juce::Array<int> sentOn;
        for (int tick = 0; tick < count; ++tick)
        {
            // Empties the record so that the loop below sees the scripts of this tick alone and
            // does not gather earlier ones twice.
            view.scripts.clearQuick();
            fill(tick);
            batch.flushPageUpdates();
            for (const auto& script : view.scripts)
                if (script.contains("handleReaperParamChangeBatch"))
                {
                    scripts.add(script);
                    sentOn.add(tick);
                }
        }
        juce::Array<juce::var> result;
        // One void entry per tick up front; ticks that send nothing simply keep theirs.
        result.insertMultiple(0, juce::var(), count);
        if (scripts.isEmpty())
            return result;
        // All ticks run together in one go, which works because each script carries its own batch
        // and the calls come back in script order.
        const auto page = page_script::run(scripts);
        EXPECT_TRUE(page.isObject()) << "node could not be run";
        const auto received = receivedBatches(page);
        for (int i = 0; i < received.size() && i < sentOn.size(); ++i)
            result.set(sentOn[i], received[i]);
        return result;
    }
};

// Builds a fresh array and a fresh arc on each call, so two calls with the same arguments give
// arcs that are equal but not the same object.
juce::var arcs(const juce::String& controlId, double maxOffset)
{
    return juce::Array<juce::var>{arc(controlId, maxOffset)};
}
} // namespace

// After the first batch, a tick sends only what differs from what the page
// holds: nothing at all when nothing moved, one entry when one knob moved,
// a display text that changed alone, a depth that went as null (the page
// drops its arcs and modulated text with it), and everything of a depth
// that came back.
TEST(PageUpdateBatchDelta, SendsOnlyTheFieldsThatChangedSinceTheLastBatch)
{
    DeltaPage page;
    // One object for all ticks, so the arcs give no reason of their own to send anything.
    const auto shared = arcs("control-1", 0.2);
    const auto batches =
        page.flushes(7,
                     [&](int tick)
                     {
                         // Each tick from 2 to 5 changes one input: the value goes to 0.6, the
                         // text to "-3 dB", the depth goes missing, the depth returns. The new
                         // value and text then stay, so each change should show up in one delta.
                         page.knob("knob-1", tick >= 2 ? 0.6 : 0.5, tick >= 3 ? "-3 dB" : "0 dB",
                                   tick == 4 ? std::nullopt : std::optional<double>(0.1), shared);
                         // Stays the same throughout. It belongs in the first batch and must be
                         // absent from each expected delta.
                         page.knob("knob-2", 0.3, "30 %");
                         if (tick == 6)
                             page.batch.values.set("macro-new", 0.25);
                     });

    ASSERT_TRUE(batches[0].isObject());
    EXPECT_FALSE(batches[0].hasProperty("__delta__")) << "the first batch is whole";
    EXPECT_EQ(keysOf(batches[0]),
              juce::StringArray({"__displayValues__", "__modArcs__", "__modDepths__",
                                 "__modulatedDisplayValues__", "knob-1", "knob-2"}));

    EXPECT_TRUE(batches[1].isVoid()) << "nothing moved: nothing sent";

    // In tick 3 one changed text gives two entries, because the modulated text is built from it.
    // In tick 4 the missing depth goes out as null, with no nulls for arcs and modulated text. In
    // tick 5 both are sent again although they equal those of tick 3, since the page dropped them
    // on the null. In tick 6 a node seen for the first time without a depth gets an explicit null.
    const struct
    {
        int tick;
        const char* json;
    } expected[] = {
        {2, R"({"__delta__": true, "knob-1": 0.6})"},
        {3, R"({"__delta__": true, "__displayValues__": {"knob-1": "-3 dB"},
                "__modulatedDisplayValues__": {"knob-1": "-3 dB*"}})"},
        {4, R"({"__delta__": true, "__modDepths__": {"knob-1": null}})"},
        {5,
         R"({"__delta__": true, "__modDepths__": {"knob-1": 0.1},
             "__modulatedDisplayValues__": {"knob-1": "-3 dB*"},
             "__modArcs__": {"knob-1": [{"controlId": "control-1", "maxOffset": 0.2,
                                         "minOffset": -0.2, "themeId": "cyberpunk"}]}})"},
        {6, R"({"__delta__": true, "macro-new": 0.25, "__modDepths__": {"macro-new": null}})"},
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.tick);
        EXPECT_TRUE(jsonMatches(batches[e.tick], json(e.json)));
    }
}

// Arcs travel only when a link's settings changed them: the same arcs again,
// as the same object or rebuilt equal, send nothing.
TEST(PageUpdateBatchDelta, ArcsAreSentOnlyWhenTheyChange)
{
    DeltaPage page;
    const auto kept = arcs("control-1", 0.2);
    const auto batches = page.flushes(4,
                                      [&](int tick)
                                      {
                                          // Ticks 0 and 1 pass the same object, tick 2 an equal
                                          // one built anew, tick 3 a real change from 0.2 to 0.4.
                                          // An identity check alone would wrongly send tick 2.
                                          const auto now = tick == 0   ? kept
                                                           : tick == 1 ? kept
                                                           : tick == 2 ? arcs("control-1", 0.2)
                                                                       : arcs("control-1", 0.4);
                                          page.knob("knob-1", 0.5, "50 %", 0.1, now);
                                      });
    EXPECT_TRUE(batches[1].isVoid()) << "the same arcs object";
    EXPECT_TRUE(batches[2].isVoid()) << "equal arcs, built anew";
    ASSERT_TRUE(batches[3].isObject());
    // The value, both texts and the depth did not change, so the arcs section travels alone next
    // to the delta mark.
    EXPECT_EQ(keysOf(batches[3]), juce::StringArray({"__delta__", "__modArcs__"}));
    EXPECT_DOUBLE_EQ((double)batches[3]["__modArcs__"]["knob-1"][0]["maxOffset"], 0.4);
}

// What the page holds is forgotten when it gets a new document, when it is
// another page, and, for one node, when the page changed that node itself:
// the next batch states all of it again.
TEST(PageUpdateBatchDelta, ForgettingWhatThePageHoldsSendsItAgainInFull)
{
    const struct
    {
        const char* name;
        // Gets a spare view as well, which the "another page" case puts in place of the first.
        std::function<void(DeltaPage&, RecordingWebView&)> forget;
        // True where the batch must forget the whole page: the next one then has no "__delta__"
        // key and includes knob-2. Forgetting a single node leaves it a delta without knob-2.
        bool wholeBatch;
    } cases[] = {
        {"new document",
         [](DeltaPage& page, RecordingWebView&) { page.batch.sendEverythingNext(); }, true},
        {"another page",
         [](DeltaPage& page, RecordingWebView& other) { page.batch.webView = &other; }, true},
        {"page edited the node",
         [](DeltaPage& page, RecordingWebView&) { page.batch.sendInFullNext("knob-1"); }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        DeltaPage page;
        RecordingWebView other;
        const auto kept = arcs("control-1", 0.2);
        // Writes the same picture each time, so without the forgetting step the final flush would
        // send nothing.
        const auto fill = [&](int)
        {
            page.knob("knob-1", 0.5, "50 %", 0.1, kept);
            page.knob("knob-2", 0.3, "30 %");
        };
        // The first tick sends the whole batch and the second sends nothing. That leaves the
        // record of page.view empty, which the count of one script below relies on.
        page.flushes(2, fill);
        c.forget(page, other);

        // Filled and flushed by hand, because flushes() reads the scripts of page.view and would
        // miss those sent to the other view.
        fill(0);
        page.batch.flushPageUpdates();
        auto& target = page.batch.webView == &other ? other : page.view;
        ASSERT_EQ(target.scripts.size(), 1);
        const auto sent = receivedBatches(page_script::run(target.scripts))[0];
        EXPECT_EQ(sent.hasProperty("__delta__"), !c.wholeBatch);
        EXPECT_EQ(sent.hasProperty("knob-2"), c.wholeBatch);
        // From here on the checks are the same for all cases: knob-1 is stated completely,
        // although none of its fields changed.
        EXPECT_DOUBLE_EQ((double)sent["knob-1"], 0.5);
        EXPECT_EQ(sent["__displayValues__"]["knob-1"].toString(), "50 %");
        EXPECT_DOUBLE_EQ((double)sent["__modDepths__"]["knob-1"], 0.1);
        EXPECT_EQ(sent["__modulatedDisplayValues__"]["knob-1"].toString(), "50 %*");
        EXPECT_EQ(sent["__modArcs__"]["knob-1"].size(), 1);
    }
}

namespace
{
// One node's picture in one tick of the recorded sequence below.
struct NodeTick
{
    juce::String id;
    double value;
    // Unset means the map is not written in this tick, which differs from an empty text: that one
    // is written and sent as a text.
    std::optional<juce::String> text, modulatedText;
    std::optional<double> depth;
    // Void when the node has no arcs in this tick.
    juce::var arcs;
};

// A fixed, seeded sequence of ticks over six knobs, two macros and an LFO:
// nodes missing from some ticks, values that move or stay, display texts
// that change without the value (another unit) or are missing (no binding),
// depths that come and go, modulated texts that come and go, arcs kept as
// the same object, rebuilt equal, changed or gone.
std::vector<std::vector<NodeTick>> recordedTicks()
{
    // All draws come from this one generator in a fixed order. Adding, removing or moving a draw
    // shifts the ones after it and so changes the recorded fixture.
    juce::Random random(49);
    // The state a node carries from tick to tick; a NodeTick is the part of it that gets pushed.
    struct Node
    {
        juce::String id;
        double value = 0.5, depth = 0.1;
        // modulated decides whether a depth is pushed at all, percent picks the unit of the text,
        // and bypassed holds back the arcs while the depth still goes out.
        bool knob = false, modulated = true, percent = true, bypassed = false;
        juce::var arcs;
    };
    std::vector<Node> nodes;
    for (const char* id : {"knob-a", "knob-b", "knob-c", "knob-d", "knob-e", "knob-f", "macro-a",
                           "macro-b", "lfo-a"})
    {
        nodes.emplace_back();
        nodes.back().id = id;
        nodes.back().knob = nodes.back().id.startsWith("knob");
    }
    // Rounds to three decimals: 0.12345 becomes 123.45, then 123, then 0.123.
    const auto round = [](double v) { return std::round(v * 1000.0) / 1000.0; };
    const auto arcsOf = [](const Node& node, double offset)
    {
        juce::Array<juce::var> list{arc("control-" + node.id, offset)};
        // Gives knob-b and macro-b a second arc with the opposite sign, so lists of two arcs occur
        // in the sequence as well.
        if (node.id.endsWith("b"))
            list.add(arc("control-2" + node.id, -offset));
        return juce::var(list);
    };
    for (auto& node : nodes)
        node.arcs = arcsOf(node, 0.2);

    std::vector<std::vector<NodeTick>> ticks;
    for (int t = 0; t < 60; ++t)
    {
        std::vector<NodeTick> tick;
        for (auto& node : nodes)
        {
            const bool lfo = node.id.startsWith("lfo");
            if (random.nextFloat() < 0.4f)
                node.value = round(random.nextDouble());
            if (random.nextFloat() < 0.1f)
                node.percent = !node.percent;
            if (random.nextFloat() < 0.1f)
                node.modulated = !node.modulated;
            if (random.nextFloat() < 0.3f)
                node.depth = round(random.nextDouble() - 0.5);
            if (random.nextFloat() < 0.1f)
                node.bypassed = !node.bypassed;
            // One draw decides between three outcomes: below 0.1 the arcs get a new offset between
            // 0.05 and 0.95, from there up to 0.2 they are rebuilt with equal content, and
            // otherwise the same object stays.
            const float arcChange = random.nextFloat();
            if (arcChange < 0.1f)
                node.arcs = arcsOf(node, round(0.05 + 0.9 * random.nextDouble()));
            else if (arcChange < 0.2f)
                node.arcs = juce::JSON::parse(juce::JSON::toString(node.arcs)); // equal, anew
            // Comes after the changes above, so a skipped node still moves on and may differ in
            // several fields when it next appears. The LFO is skipped about half the time, the
            // others about one time in seven.
            if (random.nextFloat() < (lfo ? 0.5f : 0.15f))
                continue; // not pushed this tick

            NodeTick entry{node.id, node.value, {}, {}, {}, {}};
            const bool bound = random.nextFloat() >= 0.1f;
            // A value of 0.25 reads "25.0 %" or "0.250", depending on the unit. Macros and the LFO
            // get an empty text when bound, and an unbound node gets none.
            if (bound)
                entry.text = !node.knob     ? juce::String()
                             : node.percent ? juce::String(node.value * 100.0, 1) + " %"
                                            : juce::String(node.value, 3);
            // Keeps the LFO without depth, modulated text and arcs, whatever its modulated flag
            // says.
            if (node.modulated && !lfo)
            {
                entry.depth = node.depth;
                // The draw is the last condition, so it is taken for bound knobs alone; about one
                // in five of them goes without a modulated text.
                if (node.knob && bound && random.nextFloat() >= 0.2f)
                    entry.modulatedText = juce::String(node.value + node.depth, 2);
                if (!node.bypassed)
                    entry.arcs = node.arcs;
            }
            tick.push_back(entry);
        }
        ticks.push_back(tick);
    }
    return ticks;
}

// Writes the fields a node has in this tick and leaves the rest out of the maps, so a vanished
// depth reaches the batch as an absence and not as a null.
void fill(PageUpdateBatch& batch, const std::vector<NodeTick>& tick)
{
    for (const auto& node : tick)
    {
        batch.values.set(node.id, node.value);
        if (node.text)
            batch.displayValues.set(node.id, *node.text);
        if (node.depth)
            batch.modDepths.set(node.id, *node.depth);
        if (node.modulatedText)
            batch.modulatedDisplayValues.set(node.id, *node.modulatedText);
        if (!node.arcs.isVoid())
            batch.modArcs.set(node.id, node.arcs);
    }
}

// The batch texts one form sent, one per tick (null for a tick that sent
// none).
juce::var sentTexts(const std::vector<std::vector<NodeTick>>& ticks,
                    const std::function<void(PageUpdateBatch&, int)>& beforeFlush)
{
    RecordingWebView view;
    PageUpdateBatch batch;
    batch.webView = &view;
    juce::Array<int> sentOn;
    for (int t = 0; t < (int)ticks.size(); ++t)
    {
        fill(batch, ticks[(size_t)t]);
        // Runs between filling and flushing, so a request to forget what the page holds takes
        // effect in this very tick.
        beforeFlush(batch, t);
        batch.flushPageUpdates();
        // The record is not cleared between ticks, so its growth shows whether this flush sent
        // something. No positions are written here, which makes each script a batch call and lets
        // calls[i] pair with sentOn[i] below.
        while (sentOn.size() < view.scripts.size())
            sentOn.add(t);
    }
    juce::Array<juce::var> texts;
    texts.insertMultiple(0, juce::var(), (int)ticks.size());
    const auto page = page_script::run(view.scripts);
    for (int i = 0; i < sentOn.size(); ++i)
        texts.set(sentOn[i], page["calls"][i]["args"][0]["text"]);
    return texts;
}
} // namespace

// The page's store test applies both forms of the same recorded ticks and
// compares the states; the native side writes what it feeds it. With
// FERRULO_UPDATE_FIXTURES set, the file is written anew.
TEST(PageUpdateBatchDelta, TheRecordedTicksInBothFormsAreThePageFixture)
{
    const auto ticks = recordedTicks();
    // Asking for everything before each flush makes every batch whole, so each text describes its
    // tick without the ones before it.
    const auto full =
        sentTexts(ticks, [](PageUpdateBatch& batch, int) { batch.sendEverythingNext(); });
    // The same ticks as above, so row t of both forms stands for the same picture. The two
    // requests put a whole batch and a single restated node in the middle of the deltas.
    const auto delta = sentTexts(ticks,
                                 [](PageUpdateBatch& batch, int tick)
                                 {
                                     if (tick == 30)
                                         batch.sendEverythingNext(); // a new document
                                     if (tick == 45)
                                         batch.sendInFullNext("knob-b"); // a page edit
                                 });
    juce::Array<juce::var> rows;
    for (int t = 0; t < (int)ticks.size(); ++t)
        rows.add(test_support::object({{"full", full[t]}, {"delta", delta[t]}}));
    const auto text = json_text::toMultiLineString(juce::var(rows)) + "\r\n";

    test_support::expectPageFixture("paramBatchTicks.json", text);

    // A tick that sent nothing is void, reads as an empty text and adds 0 bytes.
    size_t fullBytes = 0, deltaBytes = 0;
    for (int t = 0; t < (int)ticks.size(); ++t)
    {
        fullBytes += full[t].toString().getNumBytesAsUTF8();
        deltaBytes += delta[t].toString().getNumBytesAsUTF8();
    }
    EXPECT_LT(deltaBytes, fullBytes) << "the deltas are smaller";
}

// Positions the page holds are not sent again, until it gets a new document.
TEST(PageUpdateBatchDelta, PositionsAreSentOnlyWhenTheyDifferFromTheLastSent)
{
    RecordingWebView view;
    PageUpdateBatch batch;
    batch.webView = &view;
    // Raises the flag on each call, so a flush that sends nothing was held back by comparing the
    // positions and not by the flag.
    const auto send = [&](double phase)
    {
        batch.lfoPositions = positions({{"lfo-1", phase}});
        batch.positionsDirty = true;
        batch.flushPageUpdates();
    };
    send(0.25);
    send(0.25);
    EXPECT_EQ(view.scripts.size(), 1) << "the same positions";
    send(0.5);
    EXPECT_EQ(view.scripts.size(), 2);
    // Forgetting the page covers the positions too, so the same 0.5 goes out a second time.
    batch.sendEverythingNext();
    send(0.5);
    EXPECT_EQ(view.scripts.size(), 3) << "after a new document";
}
