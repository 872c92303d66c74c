// Node objects: colours, the common data of macro nodes, hidden nodes and
// nodes in collapsed comments, comment boxes and the slot filter.

#include "ExportFixture.h"

#include "foundation/shared/Identifiers.h"
#include "handlers/export/NodeRecords.h"

namespace
{
// Tests here build a small project from XML, change its tree or the extension's state, run the
// export and compare single node objects with the JSON expected. The order is load, then change,
// then exported(), since the export reads the tree and the extension as they stand at the call.
// nodeData() and withId() pick one node out of the result by its id. This tree serves the tests
// that need one macro in the selected slot; the hidden-node and filter tests bring larger trees of
// their own.
const char* oneMacro = R"(
<Ferrulo selected_slot="slot-a">
  <Params/>
  <Macros><Macro1 id="macro-1" X="30" Y="40" theme="t"/></Macros>
  <Comments/>
  <Slots><Slot1 id="slot-a"/></Slots>
</Ferrulo>)";
} // namespace

class NodeRecords : public EditorStateExport
{
};

// Six or eight bare hex digits gain a hash, and an empty text becomes the default colour. Text
// with a character that is no hex digit goes through unchanged: "red" has an r, "12 34" a space,
// and "#abc" its hash already.
TEST(NodeColours, HexDigitsGetAHashAndNothingGetsTheDefault)
{
    const struct
    {
        const char* stored;
        const char* sent;
    } cases[] = {
        {"ff8800", "#ff8800"}, {"#abc", "#abc"},          {"red", "red"},
        {"", "#ff0055"},       {"FFFFFFFF", "#FFFFFFFF"}, {"12 34", "12 34"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizeColor(c.stored), c.sent) << c.stored;
}

// Every case starts from the same one-macro tree, changes it and compares the data object of
// macro-1. The keys isCollapsed, showModArcs and midiCC are expected only in the case that stores
// them, so a property that is not stored leaves its key out instead of sending a default.
TEST_F(NodeRecords, CommonDataOfAMacroFromItsStoredProperties)
{
    using Change = std::function<void(juce::ValueTree macro)>;
    const juce::Identifier midiCc{"MidiCC"};
    const struct
    {
        const char* what;
        // The tree is passed by value, but a ValueTree is a handle to shared data, so setting a
        // property on the copy changes the loaded project.
        Change change;
        const char* data; // the data object whole
    } cases[] = {
        {"nothing stored: value 0, default colour", [](auto) {},
         R"({"idx": 0, "paramId": "macro-1", "label": "", "value": 0, "color": "#ff0055",
             "theme": "t", "slotId": "", "isMidiLearning": false, "isMapping": false,
             "automationBypassed": false, "automationLaneVisible": false})"},
        {"MidiCC -1 is no controller", [&](auto m) { m.setProperty(midiCc, -1, nullptr); },
         R"({"idx": 0, "paramId": "macro-1", "label": "", "value": 0, "color": "#ff0055",
             "theme": "t", "slotId": "", "isMidiLearning": false, "isMapping": false,
             "automationBypassed": false, "automationLaneVisible": false})"},
        {"MidiCC 128, collapsed and arcs in their order",
         [&](auto m)
         {
             // 128 lies past the MIDI controller range of 0 to 127 and is still expected as it is;
             // only -1, in the case before, leaves the key out.
             m.setProperty(midiCc, 128, nullptr);
             // Stored as text, as XML attributes are, and expected as a JSON boolean: "0" gives
             // false here and "1" gives true on the next line.
             m.setProperty(IDs::showModArcs, "0", nullptr);
             m.setProperty(IDs::collapsed, "1", nullptr);
         },
         R"({"idx": 0, "paramId": "macro-1", "label": "", "value": 0, "color": "#ff0055",
             "theme": "t", "slotId": "", "isMidiLearning": false, "isMapping": false,
             "automationBypassed": false, "automationLaneVisible": false,
             "isCollapsed": true, "showModArcs": false, "midiCC": 128})"},
        {"learning, mapping, the new macro's colour and text values",
         [&](auto m)
         {
             m.setProperty(IDs::Text, "Drive", nullptr);
             // A text value must arrive as the number 0.75, not as a string.
             m.setProperty(IDs::Value, "0.75", nullptr);
             m.setProperty(IDs::Color, "FFFFFFFF", nullptr);
             // This has to be the slot oneMacro selects. With another slot the filter would drop
             // the macro and there would be no data to compare.
             m.setProperty(IDs::selected_slot, "slot-a", nullptr);
             m.setProperty(IDs::AutomationBypassed, true, nullptr);
         },
         R"({"idx": 0, "paramId": "macro-1", "label": "Drive", "value": 0.75,
             "color": "#FFFFFFFF", "theme": "t", "slotId": "slot-a", "isMidiLearning": true,
             "isMapping": true, "automationBypassed": true, "automationLaneVisible": false})"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Loading again in each round keeps one case's properties out of the next: the last case
        // expects no midiCC although the one before it stored 128.
        load(oneMacro);
        c.change(child("macro-1"));
        // The label doubles as the switch for learning and mapping, as only the last case sets it
        // to "Drive". A new case with that label would turn both on.
        const bool learning = child("macro-1")[IDs::Text] == "Drive";
        extension->midiLearnMacroId = learning ? "macro-1" : "";
        // The macro id is set in all cases and only the mode varies, so the cases expecting
        // isMapping false show that a matching id without mapping mode is not enough.
        extension->parameterCapture.mappingMacroId = "macro-1";
        extension->parameterCapture.mappingMode = learning ? 1 : 0;
        EXPECT_TRUE(jsonMatches(nodeData(exported(), "macro-1"), json(c.data)));
    }
}

// JUCE turns the bool true into the text "1" but leaves the text "true" as it is, which fits the
// split in the table: true, 1 and "1" count as bypassed, while "true", 1.5 and 2 do not.
TEST_F(NodeRecords, AutomationBypassedOnlyWhenItReadsExactlyOne)
{
    const struct
    {
        // A var keeps the type of the stored value, so the number 1, the text "1" and the bool
        // true are three separate cases.
        juce::var stored;
        bool bypassed;
    } cases[] = {{"true", false}, {true, true},   {1, true},    {"1", true},
                 {0, false},      {false, false}, {1.5, false}, {2, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored.toString());
        load(oneMacro);
        child("macro-1").setProperty(IDs::AutomationBypassed, c.stored, nullptr);
        // A missing key would read as a void var and cast to false, so the false cases do not tell
        // an absent key from one sent as false.
        EXPECT_EQ((bool)nodeData(exported(), "macro-1")["automationBypassed"], c.bypassed);
    }
}

TEST_F(NodeRecords, TheSelectedSlotsAutomationModeOnEveryNodeWhenItIsSet)
{
    load(oneMacro);
    // Without a mode on the slot the key is absent, not sent as an empty text.
    EXPECT_FALSE(nodeData(exported(), "macro-1").hasProperty("automationMode"));
    // The first child is slot-a, the slot that oneMacro selects; the macro itself stores no slot
    // and still gets the mode.
    extension->rootTree.getChildWithName(IDs::Slots)
        .getChild(0)
        .setProperty(IDs::Automation, "write", nullptr);
    EXPECT_EQ(nodeData(exported(), "macro-1")["automationMode"], "write");
}

// A node in a collapsed comment is made invisible by opacity 0 and moved to a fixed place in the
// box, with its real position kept in preCollapseX and preCollapseY. A node hidden by its own flag
// keeps its position and gets visibility hidden instead. Both drop to zIndex -2.
TEST_F(NodeRecords, HiddenNodesAndNodesInCollapsedOrOpenComments)
{
    load(R"(
<Ferrulo selected_slot="">
  <Params/>
  <Macros>
    <Macro1 id="macro-in" X="30" Y="40" theme="t" ParentComment="comment-shut"/>
    <Macro2 id="macro-open" X="30" Y="40" theme="t" ParentComment="comment-open"/>
    <Macro3 id="macro-hidden" X="1" Y="2" theme="t" Hidden="1"/>
    <Macro4 id="macro-zero" X="3" Y="4" theme="t" ParentComment="comment-zero"/>
  </Macros>
  <Comments>
    <Comment id="comment-shut" Width="300.5" Height="200" Collapsed="1"/>
    <Comment id="comment-open" Width="300" Height="200" Collapsed="0"/>
    <Comment id="comment-zero" Width="0" Height="200" Collapsed="1"/>
  </Comments>
  <Slots/>
</Ferrulo>)");
    const auto nodes = exported()["nodes"];
    // The numbers follow the comment, not the macro: with x at 10, a width of 280 leaves 10 free
    // on the right of a box 300 wide, and the .5 of 300.5 is gone. The height of 70 equals that of
    // a collapsed comment box.
    EXPECT_TRUE(jsonMatches(withId(nodes, "macro-in"), json(R"(
        {"id": "macro-in", "type": "macro", "position": {"x": 10, "y": 0},
         "style": {"--node-theme": "t", "width": 280, "height": 70, "opacity": 0,
                   "pointerEvents": "none"},
         "data": {"idx": 0, "paramId": "macro-in", "label": "", "value": 0,
                  "color": "#ff0055", "theme": "t", "slotId": "", "isMidiLearning": false,
                  "isMapping": false, "automationBypassed": false,
                  "automationLaneVisible": false, "collapsedInComment": true,
                  "preCollapseX": 30, "preCollapseY": 40},
         "className": "theme-t", "zIndex": -2, "parentId": "comment-shut"})")));
    EXPECT_TRUE(
        jsonMatches(withId(nodes, "macro-open")["position"], json(R"({"x": 30, "y": 40})")));
    EXPECT_FALSE(withId(nodes, "macro-open").hasProperty("zIndex"));
    EXPECT_EQ(withId(nodes, "macro-open")["parentId"], "comment-open");
    // The index is 2 because this is the third child of Macros. It has no parentId, since it names
    // no comment.
    EXPECT_TRUE(jsonMatches(withId(nodes, "macro-hidden"), json(R"(
        {"id": "macro-hidden", "type": "macro", "position": {"x": 1, "y": 2},
         "style": {"--node-theme": "t", "visibility": "hidden"},
         "data": {"idx": 2, "paramId": "macro-hidden", "label": "", "value": 0,
                  "color": "#ff0055", "theme": "t", "slotId": "", "isMidiLearning": false,
                  "isMapping": false, "automationBypassed": false,
                  "automationLaneVisible": false},
         "className": "theme-t", "zIndex": -2})")));
    EXPECT_FALSE(nodeData(exported(), "macro-zero").hasProperty("collapsedInComment"))
        << "a collapsed comment narrower than 1 does not hold its members";
}

// Nodes of slot-b are left out while slot-a is selected; nodes that name no slot go out with those
// of slot-a.
TEST_F(NodeRecords, CommentBoxesAndTheSlotFilter)
{
    load(R"(
<Ferrulo selected_slot="slot-a">
  <Params>
    <Param1 id="knob-other" selected_slot="slot-b" FX="-1"/>
  </Params>
  <Macros>
    <Macro1 id="macro-other" selected_slot="slot-b"/>
    <Macro2 id="macro-mine" selected_slot="slot-a"/>
    <Macro3 id="macro-any"/>
  </Macros>
  <Comments>
    <Comment id="comment-shut" X="5" Y="6" Width="300" Height="200" Collapsed="1"
             Label="Lid" Color="" theme="t" selected_slot="slot-a"/>
    <Comment id="comment-other" selected_slot="slot-b"/>
    <Comment id="comment-any"/>
  </Comments>
  <Slots/>
</Ferrulo>)");
    const auto nodes = exported()["nodes"];
    // Comments come before macros although the tree holds them after, and within a group the order
    // of the tree is kept. knob-other is gone because it belongs to slot-b.
    EXPECT_EQ(idsOf(nodes).joinIntoString(","), "comment-shut,comment-any,macro-mine,macro-any");
    // Collapsing changes the drawn height alone: style says 70, while data keeps the stored 200.
    // The empty Color becomes the default colour.
    EXPECT_TRUE(jsonMatches(withId(nodes, "comment-shut"), json(R"(
        {"id": "comment-shut", "type": "comment", "position": {"x": 5, "y": 6},
         "dragHandle": ".comment-header", "className": "comment-node", "selectable": true,
         "data": {"label": "Lid", "color": "#ff0055", "theme": "t", "width": 300,
                  "height": 200, "collapsed": true, "slotId": "slot-a"},
         "zIndex": -1, "style": {"width": 300, "height": 70}})")));
    // macro-other is filtered out but still takes index 0, so macro-mine stays at 1.
    EXPECT_EQ(nodeData(exported(), "macro-mine")["idx"], juce::var(1)) << "every child counts";
}
