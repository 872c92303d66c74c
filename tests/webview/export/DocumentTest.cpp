// The editor state document as the page receives it: the whole document of a
// small project, its top-level keys and slots, the target ranges, the
// ids-once rule, the hand-off and the delayed edges, texts that would break a
// script, and what the export leaves alone.

#include "ExportFixture.h"

#include "foundation/shared/Identifiers.h"
#include "shell/state/PluginState.h"
#include "handlers/export/StateExport.h"
#include "support/JsonMatch.h"

#include <functional>

namespace
{
// The comment, macro, control and knob all name the selected slot, so the slot filter drops none
// of them. The link from control to knob is made by tag: Param1 inside Macro1 aims at Param1 under
// "Params". The knob's FX is -1, which yields no display text, so the expected document doesn't
// depend on what REAPER would print.
const char* smallProject = R"(
<Ferrulo selected_slot="slot-a" theme="cyberpunk" showModTable="1" showSlotTable="0"
         showInfoMode="0" edgesOnTop="1">
  <Params>
    <Param1 id="knob-1" selected_slot="slot-a" X="400" Y="100" BaseValue="0.25" Text="Cutoff"
            Min="0" Max="1" Skew="0.5" theme="sunset" Track="1" FX="-1" Param="0"/>
  </Params>
  <Macros>
    <Macro1 id="macro-1" selected_slot="slot-a" X="0" Y="0" Text="Drive" Value="0.4"
            Color="ff8800" theme="sunset">
      <Param1 id="control-1" selected_slot="slot-a" X="200" Y="0" Min="0.1" Max="0.6"
              ModDepth="0.5" theme="sunset"/>
    </Macro1>
  </Macros>
  <Comments>
    <Comment id="comment-1" X="-20" Y="-40" Width="500" Height="300" Label="Group"
             Color="00ff00" theme="sunset" Collapsed="0" selected_slot="slot-a"/>
  </Comments>
  <Slots>
    <Slot1 id="slot-a" Name="Main" Zoom="1.5" PanX="10" PanY="20" Automation="touch"
           AutomationBypassed="0" AlwaysVisible="1" theme="sunset"/>
  </Slots>
</Ferrulo>)";

// Several values here are derived, not copied. The stored colour ff8800 gains a "#", while the
// knob stores no colour and gets #ff0055. The control has no Skew of its own and shows 0.5, the
// figure its knob stores. The macro's automationMode is the slot's "touch". The knob's rangeMin
// and rangeMax, 0.1 and 0.6, are the sums over its single link. A change to smallProject has to be
// carried through to these places as well.
const char* smallProjectDocument = R"({
  "nodes": [
    {"id": "comment-1", "type": "comment", "position": {"x": -20, "y": -40},
     "dragHandle": ".comment-header", "className": "comment-node", "selectable": true,
     "data": {"label": "Group", "color": "#00ff00", "theme": "sunset", "width": 500,
              "height": 300, "collapsed": false, "slotId": "slot-a"},
     "zIndex": -1, "style": {"width": 500, "height": 300}},
    {"id": "macro-1", "type": "macro", "position": {"x": 0, "y": 0},
     "style": {"--node-theme": "sunset"},
     "data": {"idx": 0, "paramId": "macro-1", "label": "Drive", "value": 0.4,
              "color": "#ff8800", "theme": "sunset", "slotId": "slot-a",
              "isMidiLearning": false, "isMapping": false, "automationBypassed": false,
              "automationLaneVisible": false, "automationMode": "touch"},
     "className": "theme-sunset"},
    {"id": "control-1", "type": "control", "position": {"x": 200, "y": 0},
     "style": {"--node-theme": "sunset"},
     "data": {"macroId": "macro-1", "knobId": "knob-1", "rangeMin": 0.1, "rangeMax": 0.6,
              "modDepth": 0.5, "skew": 0.5, "isBypassed": false, "isReversed": false,
              "isBipolar": false, "isMapping": false, "theme": "sunset", "slotId": "slot-a"},
     "className": "theme-sunset"},
    {"id": "knob-1", "type": "knob", "position": {"x": 400, "y": 100},
     "style": {"--node-theme": "sunset"},
     "data": {"idx": 0, "paramId": "knob-1", "label": "Cutoff", "value": 0.25,
              "color": "#ff0055", "min": 0, "max": 1, "skew": 0.5, "isMapping": false,
              "theme": "sunset", "slotId": "slot-a", "rangeMin": 0.1, "rangeMax": 0.6},
     "className": "theme-sunset"}
  ],
  "edges": [
    {"id": "edge-macro-1-control-1", "source": "macro-1", "sourceHandle": "output",
     "target": "control-1", "targetHandle": "input",
     "style": {"stroke": "#0088ff", "strokeWidth": 2}},
    {"id": "edge-control-1-knob-1", "source": "control-1", "sourceHandle": "output",
     "target": "knob-1", "targetHandle": "input",
     "style": {"stroke": "#ff0055", "strokeWidth": 2}}
  ],
  "modTableRows": [
    {"id": "Macro1-0-0", "macro": "Drive", "macroValue": 0.4, "macroId": "macro-1",
     "isLfoMacro": false, "param": "Cutoff", "paramTag": "Param1", "rangeMin": 0.1,
     "rangeMax": 0.6, "inv": false, "val": 0.25, "bypass": false, "bipolar": false,
     "controlId": "control-1", "paramId": "knob-1", "macroTheme": "sunset",
     "controlTheme": "sunset", "paramTheme": "sunset"}
  ],
  "theme": "cyberpunk",
  "selectedSlotId": "slot-a",
  "slots": [
    {"id": "slot-a", "name": "Main", "zoom": 1.5, "panX": 10, "panY": 20,
     "automation": "touch", "automationBypassed": false, "alwaysVisible": true,
     "theme": "sunset"}
  ],
  "viewport": {"zoom": 1.5, "x": 10, "y": 20},
  "showModTable": true,
  "showSlotTable": false,
  "showInfoMode": false,
  "edgesOnTop": true,
  "midiLearnMacroId": "",
  "mappingMacroId": "",
  "slotAutomation": "touch",
  "slotAutomationBypassed": false
})";

// The first slot stores a full view and an automation mode, the second just an id and a name, so
// one export shows both how stored values are passed on and which keys a bare slot still gets.
const char* slotsOnly = R"(
<Ferrulo selected_slot="slot-a" theme="t">
  <Params/><Macros/><Comments/>
  <Slots>
    <Slot1 id="slot-a" Name="One" Zoom="2" PanX="5" PanY="6" Automation="latch"/>
    <Slot2 id="slot-b" Name="Two"/>
  </Slots>
</Ferrulo>)";
} // namespace

class Document : public EditorStateExport
{
protected:
    // Compares slots by position, so their order counts. The size check comes first because a
    // failed ASSERT leaves the helper before records[i] could run past the end; the calling test
    // goes on with its next key.
    static void expectSlotRecords(const juce::var& records, const juce::var& wanted)
    {
        ASSERT_EQ(records.size(), wanted.size()) << json_match::describe(records);
        for (int i = 0; i < wanted.size(); ++i)
        {
            // Four expected keys, as in the "as stored" case, mean that an extra key such as a
            // zoom on slot-b fails the test. With one or two keys, further keys in the record are
            // ignored.
            if (jsonKeys(wanted[i]).size() > 2)
            {
                EXPECT_TRUE(jsonMatches(records[i], wanted[i]));
            }
            for (const auto& field : wanted[i].getDynamicObject()->getProperties())
            {
                // jsonMatches alone could not tell a missing key from a null one, since a missing
                // property also reads as null. A slot without Name must still have "name" with the
                // value null, unlike the top level, where an expected null means the key is
                // absent.
                EXPECT_TRUE(records[i].hasProperty(field.name)) << field.name.toString();
                EXPECT_TRUE(jsonMatches(records[i][field.name], field.value))
                    << field.name.toString();
            }
        }
    }
};

// Pins down the complete output, so a new key or a changed default anywhere in the export shows up
// here first.
TEST_F(Document, TheWholeDocumentOfASmallProjectInItsKeyOrder)
{
    load(smallProject);
    EXPECT_TRUE(jsonMatches(exported(), json(smallProjectDocument)));
}

// Each case alters one thing in slotsOnly and lists the keys it affects. Together they show that
// the viewport depends on Zoom, while PanX and PanY are optional: without PanX it is {"zoom": 2,
// "y": 6}. The automation keys need just a slot with the selected id, even an empty one.
// AutomationBypassed is read in two ways: 2 is true in the slot's record but false in
// slotAutomationBypassed, whereas 1 and "1" are true in both.
TEST_F(Document, TopLevelKeysSlotsAndViewportFollowTheSelectedSlot)
{
    using Setup = std::function<void(juce::ValueTree root, juce::ValueTree slots)>;
    const juce::Identifier unsaved{"Unsaved"};
    // Expected: top-level keys of the document, null for a key that must be
    // absent; a slot record of more than two keys is compared whole, a
    // shorter one by the keys it names.
    const struct
    {
        const char* what;
        // ValueTree is a handle to shared data, so a setup that takes its arguments by value still
        // edits the instance's tree.
        Setup setup;
        const char* expected;
    } cases[] = {
        {"as stored", [](auto, auto) {},
         R"({"slots": [{"id": "slot-a", "name": "One", "zoom": 2, "panX": 5, "panY": 6,
                        "automation": "latch", "automationBypassed": false,
                        "alwaysVisible": false},
                       {"id": "slot-b", "name": "Two", "automationBypassed": false,
                        "alwaysVisible": false}],
             "viewport": {"zoom": 2, "x": 5, "y": 6}, "unsaved": null,
             "slotAutomation": "latch", "slotAutomationBypassed": false})"},
        {"Unsaved 0 still says unsaved",
         [&](auto root, auto) { root.setProperty(unsaved, 0, nullptr); }, R"({"unsaved": true})"},
        {"no slot has the selected id",
         [](auto root, auto) { root.setProperty(IDs::selected_slot, "slot-x", nullptr); },
         R"({"selectedSlotId": "slot-x", "slots": [{"id": "slot-a"}, {"id": "slot-b"}],
             "viewport": null, "slotAutomation": null, "slotAutomationBypassed": null})"},
        {"a view without Zoom gives no viewport",
         [](auto, auto slots) { slots.getChild(0).removeProperty(IDs::Zoom, nullptr); },
         R"({"viewport": null, "slotAutomation": "latch"})"},
        {"Zoom and PanY only",
         [](auto, auto slots) { slots.getChild(0).removeProperty(IDs::PanX, nullptr); },
         R"({"viewport": {"zoom": 2, "y": 6}})"},
        {"a slot with an empty id is left out and gives no view",
         [](auto root, auto slots)
         {
             // The slot's id and the selection are both emptied so that they still match each
             // other. This separates the two results: the slot vanishes from "slots" and gives no
             // viewport, yet its "latch" is still found as slotAutomation.
             slots.getChild(0).setProperty("id", "", nullptr);
             root.setProperty(IDs::selected_slot, "", nullptr);
         },
         R"({"slots": [{"id": "slot-b"}], "viewport": null, "slotAutomation": "latch"})"},
        {"a slot without Name",
         [](auto, auto slots) { slots.getChild(1).removeProperty(IDs::Name, nullptr); },
         R"({"slots": [{"id": "slot-a"}, {"id": "slot-b", "name": null}]})"},
        {"AutomationBypassed 2: true in the record, not for the selected slot",
         [](auto, auto slots)
         { slots.getChild(0).setProperty(IDs::AutomationBypassed, 2, nullptr); },
         R"({"slots": [{"id": "slot-a", "automationBypassed": true}, {"id": "slot-b"}],
             "slotAutomationBypassed": false})"},
        {"AutomationBypassed integer 1",
         [](auto, auto slots)
         { slots.getChild(0).setProperty(IDs::AutomationBypassed, 1, nullptr); },
         R"({"slots": [{"id": "slot-a", "automationBypassed": true}, {"id": "slot-b"}],
             "slotAutomationBypassed": true})"},
        {"AutomationBypassed text 1",
         [](auto, auto slots)
         { slots.getChild(0).setProperty(IDs::AutomationBypassed, "1", nullptr); },
         R"({"slots": [{"id": "slot-a", "automationBypassed": true}, {"id": "slot-b"}],
             "slotAutomationBypassed": true})"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh load for each case wipes what the previous setup left in the tree, such as
        // Unsaved or a selection of slot-x.
        load(slotsOnly);
        c.setup(extension->rootTree, extension->rootTree.getChildWithName(IDs::Slots));
        const auto document = exported();
        const auto expected = json(c.expected);
        // The loop runs over the expected keys, so top-level keys a case doesn't name go
        // unchecked. JSON null is parsed into a void var, which serves here as the mark for a key
        // that must be missing.
        for (const auto& property : expected.getDynamicObject()->getProperties())
        {
            const auto key = property.name.toString();
            if (property.value.isVoid())
                EXPECT_FALSE(document.hasProperty(property.name)) << key;
            else if (key != "slots")
                EXPECT_TRUE(jsonMatches(document[property.name], property.value)) << key;
            else
                expectSlotRecords(document["slots"], property.value);
        }
    }
}

// Sets Unsaved and both macro ids so that the optional keys appear too, then compares the key
// names as one joined string, which makes order part of the check. The learn and mapping ids come
// from the instance, not from the tree.
TEST_F(Document, TopLevelKeysInOrderAndTheInstanceIds)
{
    load(slotsOnly);
    extension->midiLearnMacroId = "macro-learning";
    extension->parameterCapture.mappingMacroId = "macro-mapping";
    extension->parameterCapture.mappingMode = 1;
    extension->rootTree.setProperty("Unsaved", 1, nullptr);
    auto document = exported();
    EXPECT_EQ(jsonKeys(document).joinIntoString(","),
              "nodes,edges,modTableRows,theme,selectedSlotId,slots,viewport,showModTable,"
              "showSlotTable,showInfoMode,edgesOnTop,unsaved,midiLearnMacroId,mappingMacroId,"
              "slotAutomation,slotAutomationBypassed");
    EXPECT_EQ(document["midiLearnMacroId"], "macro-learning");
    EXPECT_EQ(document["mappingMacroId"], "macro-mapping");

    // mappingMacroId still holds "macro-mapping" here. With the mode at 0 the page must get an
    // empty text instead of the leftover id, and the key itself stays in place.
    extension->parameterCapture.mappingMode = 0;
    EXPECT_EQ(exported()["mappingMacroId"], "");
}

// Covers the three ways a link finds its target. control-a has the tag Param1 but its target
// attribute names knob-3, and the attribute wins; control-b reaches knob-3 by its tag alone;
// control-e is a Macro1 entry and so aims at another macro. control-d is UnAssigned and adds to
// nothing.
TEST_F(Document, LinkRangesAddUpPerTargetFromEverySlotClampedToZeroToOne)
{
    load(R"(
<Ferrulo selected_slot="slot-a">
  <Params>
    <Param3 id="knob-3" Track="0" FX="-1" Param="0"/>
    <Param4 id="knob-4" Track="0" FX="-1" Param="0"/>
    <Param5 id="knob-5" Track="0" FX="-1" Param="0"/>
  </Params>
  <Macros>
    <Macro1 id="macro-1">
      <Param1 id="control-a" target="knob-3" Min="0.2" Max="0.7"/>
      <Param4 id="control-c" Min="-0.3" Max="0.1"/>
      <UnAssigned id="control-d" Min="0.4" Max="0.4"/>
    </Macro1>
    <Macro2 id="macro-2" selected_slot="slot-b">
      <Param3 id="control-b" selected_slot="slot-b" Min="0.5" Max="0.6"/>
      <Macro1 id="control-e" Min="0.25" Max="0.5"/>
    </Macro2>
  </Macros>
  <Comments/><Slots/>
</Ferrulo>)");
    const auto document = exported();
    const auto knob3 = nodeData(document, "knob-3");
    // Minima and maxima are summed separately and clamped afterwards. For knob-3 the minima give
    // 0.2 + 0.5 = 0.7, the maxima 0.7 + 0.6 = 1.3, which becomes 1. For knob-4 the minimum -0.3
    // becomes 0 and the maximum 0.1 stays.
    EXPECT_TRUE(jsonMatches(knob3["rangeMin"], 0.2 + 0.5)) << "another slot's entry counts";
    EXPECT_TRUE(jsonMatches(knob3["rangeMax"], 1.0)) << "clamped";
    EXPECT_TRUE(jsonMatches(nodeData(document, "knob-4")["rangeMin"], 0.0)) << "clamped";
    EXPECT_TRUE(jsonMatches(nodeData(document, "knob-4")["rangeMax"], 0.1));
    EXPECT_FALSE(nodeData(document, "knob-5").hasProperty("rangeMin")) << "no entry aims at it";
    const auto macro = nodeData(document, "macro-1");
    // Macros receive the pair as well when something aims at them, here 0.25 and 0.5 from
    // control-e. The position second from the end means rangeMin and rangeMax close the object.
    EXPECT_EQ(jsonKeys(macro)[jsonKeys(macro).size() - 2], "rangeMin") << "after every other key";
    EXPECT_TRUE(jsonMatches(macro["rangeMax"], 0.5));
}

// The first holder of an id wins in document order: the knob labelled "first" and the control at X
// 1 are kept, and Macro2, which repeats macro-1, gives no node. Both controls lead to the same two
// edge ids, so each edge appears once as well.
TEST_F(Document, EachNodeAndEdgeIdOnceWhileRowsMayRepeat)
{
    load(R"(
<Ferrulo selected_slot="">
  <Params>
    <Param1 id="knob-1" Text="first" FX="-1"/>
    <Param2 id="knob-1" Text="second" FX="-1"/>
  </Params>
  <Macros>
    <Macro1 id="macro-1">
      <Param1 id="control-1" X="1"/>
      <Param1 id="control-1" X="2"/>
    </Macro1>
    <Macro2 id="macro-1"/>
  </Macros>
  <Comments/><Slots/>
</Ferrulo>)");
    const auto document = exported();
    EXPECT_EQ(idsOf(document["nodes"]).joinIntoString(","), "macro-1,control-1,knob-1");
    EXPECT_EQ(withId(document["nodes"], "knob-1")["data"]["label"], "first");
    EXPECT_EQ(withId(document["nodes"], "control-1")["position"]["x"], juce::var(1));
    EXPECT_EQ(idsOf(document["edges"]).joinIntoString(","),
              "edge-macro-1-control-1,edge-control-1-knob-1");
    // Rows are told apart by tag and position rather than by node id, so both controls keep a row.
    // Macro2 has no children and still gets one, Macro2-2, after the two rows of Macro1.
    EXPECT_EQ(idsOf(document["modTableRows"]).joinIntoString(","),
              "Macro1-0-0,Macro1-1-1,Macro2-2");
}

// Checks the raw text of the hand-off, which the other tests see only after decoding. The guard in
// front of the call makes the script do nothing on a page that has not defined loadParsedState
// yet.
TEST_F(Document, HandOffIsStandardBase64OfSpacedJsonInAGuardedCall)
{
    load(smallProject);
    extension->parseReact();
    ASSERT_EQ(page.scripts.size(), 1);
    EXPECT_TRUE(page.scripts[0].startsWith("window.loadParsedState && window.loadParsedState('"));
    const auto got = received();
    ASSERT_EQ(got.base64.size(), 1);
    // JUCE's MemoryBlock has a base64 form of its own, with a length and a dot in front, that a
    // browser can't decode. The alphabet here has no dot, and the length must be a multiple of 4
    // as padded standard base64 gives.
    EXPECT_TRUE(got.base64[0].containsOnly(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="));
    EXPECT_EQ(got.base64[0].length() % 4, 0);
    juce::MemoryOutputStream bytes;
    ASSERT_TRUE(juce::Base64::convertFromBase64(bytes, got.base64[0]));
    const auto text = bytes.toUTF8();
    EXPECT_TRUE(text.startsWith(R"({"nodes": [{"id": "comment-1", "type": "comment", )")) << text;
    // One line of JSON with a space after each colon and comma; the prefix above fixes that
    // spacing too.
    EXPECT_FALSE(text.containsAnyOf("\r\n"));
}

TEST_F(Document, TextsThatWouldBreakAScriptReachThePageIntact)
{
    // Mixes both kinds of quotes, a backslash, a closing script tag, U+2028, which older
    // JavaScript treats as a line end inside a string literal, a newline, a control character and
    // a letter outside ASCII.
    const juce::String hostile = juce::String("it's \"odd\" \\ </script> ") +
                                 juce::String::charToString(0x2028) + "\n" +
                                 juce::String::charToString(7) + " ü";
    load(R"(
<Ferrulo selected_slot="">
  <Params/>
  <Macros>
    <Macro1 id="macro-1"><Param1 id="control-1" target="macro-2"/></Macro1>
    <Macro2 id="macro-2"/>
  </Macros>
  <Comments/><Slots/>
</Ferrulo>)");
    // These values are set on the tree because XML could not carry them: character 7 is not
    // allowed there, and a newline in an attribute is read as a space. macro-2 is looked up by its
    // old id before that id changes, and control-1's target has to follow it to keep the link.
    child("macro-1").setProperty(IDs::Text, hostile, nullptr);
    child("macro-2").setProperty("id", "macro-'2'", nullptr);
    child("control-1").setProperty("target", "macro-'2'", nullptr);

    const auto document = exported();
    EXPECT_EQ(nodeData(document, "macro-1")["label"].toString(), hostile);
    EXPECT_EQ(document["modTableRows"][0]["macro"].toString(), hostile);

    // The edges travel in a second script, sent 100 ms after the document; 250 ms leaves room for
    // a slow timer.
    runMessagesFor(250);
    const auto edgeScript = page.scripts[page.scripts.size() - 1];
    EXPECT_TRUE(edgeScript.startsWith("window.refreshEdges && window.refreshEdges('"));
    // Unlike the base64 document, the edge list stands as plain JSON in a single-quoted literal,
    // so each quote in an id needs a backslash. Once the script has run, the id must be back to
    // its plain form.
    EXPECT_TRUE(edgeScript.contains("edge-control-1-macro-\\'2\\'")) << edgeScript;
    const auto got = received();
    ASSERT_EQ(got.edgeRefreshes.size(), 1);
    // Entry 0 is the edge from macro-1 to control-1; entry 1 leads on to the renamed target.
    EXPECT_EQ(got.edgeRefreshes[0][1]["id"].toString(), "edge-control-1-macro-'2'");
    EXPECT_TRUE(jsonMatches(got.edgeRefreshes[0], document["edges"]));
}

// Two exports within the delay, with a changed control id between them. Each refresh must carry
// the edges of its own document: the first still says control-1 although the tree has long moved
// on to control-2 when it is sent.
TEST_F(Document, EdgesFollowEachDocument100MsLaterInOrder)
{
    load(smallProject);
    extension->parseReact();
    child("control-1").setProperty("id", "control-2", nullptr);
    extension->parseReact();
    EXPECT_EQ(page.scripts.size(), 2) << "nothing before the delay";
    runMessagesFor(250);

    const auto got = received();
    ASSERT_EQ(got.documents.size(), 2);
    ASSERT_EQ(got.edgeRefreshes.size(), 2) << "neither merged nor cancelled";
    // Scripts 0 and 1 are the documents, so the first refresh is script 2.
    EXPECT_TRUE(page.scripts[2].startsWith("window.refreshEdges"));
    EXPECT_TRUE(jsonMatches(got.edgeRefreshes[0], got.documents[0]["edges"]));
    EXPECT_TRUE(jsonMatches(got.edgeRefreshes[1], got.documents[1]["edges"]));
    EXPECT_EQ(got.edgeRefreshes[1][0]["target"], "control-2");
}

TEST_F(Document, AFullRefreshSendsTheDocumentAndItsEdgesWhateverTheReason)
{
    load(smallProject);
    page.extension = extension.get(); // the page host of this instance
    // The qualified name calls the base class's version directly, past any override in the
    // recording page.
    page.WebView::fullRefresh("requestDeleteItems");
    page.WebView::fullRefresh("another reason");
    runMessagesFor(250);
    const auto got = received();
    ASSERT_EQ(got.documents.size(), 2);
    ASSERT_EQ(got.edgeRefreshes.size(), 2);
    EXPECT_TRUE(jsonMatches(got.documents[0], json(smallProjectDocument)));
    // Nothing changed between the two calls, so the second document has to be sent in full
    // although it equals the first.
    EXPECT_TRUE(jsonMatches(got.documents[1], got.documents[0]));
    EXPECT_TRUE(jsonMatches(got.edgeRefreshes[1], got.documents[0]["edges"]));
}

// An export made without a page loses its document for good, but its edges are still scheduled.
// Whether a page is there is decided again when the delay ends, so one attached in the meantime
// gets the edges alone.
TEST_F(Document, WithoutAPageNothingIsSentButAPageThatOpensInTimeGetsTheEdges)
{
    load(smallProject);
    extension->pageUpdates.webView = nullptr;
    extension->parseReact();
    runMessagesFor(250);
    EXPECT_TRUE(page.scripts.isEmpty());

    extension->parseReact();
    extension->pageUpdates.webView = &page;
    runMessagesFor(250);
    ASSERT_EQ(page.scripts.size(), 1);
    EXPECT_TRUE(page.scripts[0].startsWith("window.refreshEdges"));
}

// Each half leaves a refresh pending and then destroys something it would need: first the page, at
// the end of the block, then the instance. The message loop has to run after each, because a stale
// pointer would be used when the timer fires.
TEST_F(Document, DelayedEdgesDoNothingOnceThePageOrTheInstanceIsGone)
{
    load(smallProject);
    {
        auto closing = std::make_unique<RecordingWebView>();
        extension->pageUpdates.webView = closing.get();
        extension->parseReact();
        ASSERT_EQ(closing->scripts.size(), 1);
    }
    runMessagesFor(250);

    extension->pageUpdates.webView = &page;
    extension->parseReact();
    extension.reset();
    runMessagesFor(250);
    // The count covers the second half; the closed page took its own script with it.
    EXPECT_EQ(page.scripts.size(), 1) << "the document only";
}

TEST_F(Document, ExportingChangesNothingInTheTree)
{
    load(smallProject);
    // A comment without an id is the tempting case, since its node needs one. The export has to
    // make one up for the document without writing it back, which the comparison of the XML would
    // reveal.
    extension->rootTree.getChildWithName(IDs::Comments)
        .appendChild(juce::ValueTree("Comment"), nullptr);
    const auto before = extension->rootTree.toXmlString();
    // Clears the history after the set-up, so canUndo below can be true only through the export.
    extension->undoManager.clearUndoHistory();
    const auto document = exported();
    EXPECT_EQ(extension->rootTree.toXmlString(), before);
    EXPECT_FALSE(extension->undoManager.canUndo());
    EXPECT_TRUE(idsOf(document["nodes"])[1].startsWith("comment-"));
}

// A restored state is the point where missing comment ids are filled in for good, in contrast to
// the export, which leaves the tree as it is. Both an absent and an empty id count as missing.
TEST_F(Document, ARestoredCommentWithoutIdKeepsTheIdItIsGivenWithoutUndo)
{
    load(smallProject);
    auto restored = extension->rootTree.createCopy();
    auto comments = restored.getChildWithName(IDs::Comments);
    comments.appendChild(juce::ValueTree("Comment"), nullptr);
    auto withEmptyId = juce::ValueTree("Comment");
    withEmptyId.setProperty("id", "", nullptr);
    comments.appendChild(withEmptyId, nullptr);
    extension->undoManager.clearUndoHistory();

    applyRestoredState(*extension, restored);
    extension->stateReloaded = false;

    const auto first = idsOf(exported()["nodes"]);
    // Lets the clock move on, so ids made from the time at each export would differ between the
    // two lists.
    juce::Thread::sleep(3);
    const auto second = idsOf(exported()["nodes"]);
    EXPECT_EQ(first, second) << "the same ids at every export";
    // The loop below reads entries 1 and 2, the two comments added here; comments come before
    // macros and knobs in the list.
    ASSERT_GE(first.size(), 3);
    EXPECT_EQ(first[0], "comment-1") << "an id given stays";
    for (const auto& id : {first[1], first[2]})
    {
        EXPECT_TRUE(id.startsWith("comment-"));
        // "comment-" has 8 characters, followed by 32 lower-case hex digits.
        EXPECT_EQ(id.length(), 8 + 32) << id;
        EXPECT_TRUE(id.substring(8).containsOnly("0123456789abcdef")) << id;
        // Proves that the id was stored in the instance's tree and not merely written into the
        // document.
        EXPECT_TRUE(child(id).isValid()) << "the page's edits find it";
    }
    EXPECT_NE(first[1], first[2]);
    EXPECT_FALSE(extension->undoManager.canUndo());
}
