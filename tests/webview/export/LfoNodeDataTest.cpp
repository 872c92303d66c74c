// LFO and envelope node data: settings by presence, stored texts read as the
// page wants them, morph snapshots and curve points in tree order, and the
// order by x that table rows use.

#include "ExportFixture.h"

#include "foundation/shared/Identifiers.h"
#include "handlers/export/LfoNodeData.h"

namespace
{
// The data keys every exported child of "Macros" has before the LFO keys.
const char* commonKeys = R"("idx": 0, "paramId": "lfo-1", "label": "", "value": 0,
    "color": "#ff0055", "theme": "", "slotId": "", "isMidiLearning": false,
    "isMapping": false, "automationBypassed": false, "automationLaneVisible": false)";

// The comma is added only when there are LFO keys, so an empty text still gives valid JSON with
// just the common keys.
juce::String withCommonKeys(const juce::String& lfoKeys)
{
    return "{" + juce::String(commonKeys) + (lfoKeys.isEmpty() ? "" : ", " + lfoKeys) + "}";
}

// The tree type is LFO1 whatever id is passed, and the LFO is the only child of Macros, which is
// why the common keys can state idx 0.
juce::String projectWithLfo(const juce::String& id, const juce::String& lfoChildren)
{
    return R"(<Ferrulo selected_slot=""><Params/><Macros><LFO1 id=")" + id + R"(">)" + lfoChildren +
           R"(</LFO1></Macros><Comments/><Slots/></Ferrulo>)";
}

// The points are joined in the order given. That order is what the exported list must show, since
// node data keeps child order and does not sort.
juce::String anchors(std::initializer_list<const char*> points)
{
    juce::String text;
    for (const auto* point : points)
        text << point;
    return text;
}
} // namespace

class LfoNodeData : public EditorStateExport
{
};

TEST_F(LfoNodeData, SettingsByPresenceInTheirOrderForLfosAndEnvelopes)
{
    const auto fiveAnchors = anchors(
        {R"(<Anchor0 x="0" y="0" tension="0.5"/>)", R"(<Anchor1 x="0.25" y="1" tension="0.5"/>)",
         R"(<Anchor2 x="0.5" y="0.5" tension="0.3"/>)",
         R"(<Anchor3 x="0.75" y="0" tension="0.5"/>)", R"(<Anchor4 x="1" y="0" tension="0.5"/>)"});
    const char* fiveAnchorsJson =
        R"("anchors": [{"x": 0, "y": 0, "tension": 0.5}, {"x": 0.25, "y": 1, "tension": 0.5},
                       {"x": 0.5, "y": 0.5, "tension": 0.3}, {"x": 0.75, "y": 0, "tension": 0.5},
                       {"x": 1, "y": 0, "tension": 0.5}])";
    // Without Props no LFO key is sent. With Props, snap, gridX, gridY, freeRate and anchors are
    // there even when nothing is stored, as false, 0 or an empty list. The other keys appear only
    // if their attribute or child exists: an empty mode is sent as an empty text, and an empty
    // MorphSnapshots as an empty list. Number texts for integer settings are cut, not rounded: 7.9
    // gives 7 and 72.5 gives 72. A snap of "yes" reads as true.
    const struct
    {
        const char* what;
        juce::String id;
        juce::String children;
        juce::String lfoKeys;
    } cases[] = {
        {"no Props: the common keys only", "lfo-1", "", ""},
        {"empty Props", "lfo-1", "<Props/>",
         R"("snap": false, "gridX": 0, "gridY": 0, "freeRate": 0, "anchors": [])"},
        {"an LFO", "lfo-1",
         R"(<Props rate="Bar" mode="FREE" snap="0" drawMode="GATE" gridX="4" gridY="4"
                   freeRate="0.25" morphValue="0.5" triggerPlay="1" triggerGate="0"
                   triggerRetrig="0" oneshot="0" randomY="0" showAnchors="1">)" +
             fiveAnchors + "</Props>",
         R"("mode": "FREE", "rate": "Bar", "snap": false, "drawMode": "GATE", "gridX": 4,
            "gridY": 4, "freeRate": 0.25, "triggerPlay": true, "showAnchors": true,
            "randomY": false, "triggerRetrig": false, "triggerGate": false, "oneshot": false,
            "morphValue": 0.5, )" +
             juce::String(fiveAnchorsJson)},
        {"an envelope: its stage values are not sent", "lfo-1",
         R"(<Props nodeMode="ENV" snap="0" showAnchors="1" envDelay="0" envAttack="0.15"
                   envHold="0.15" envDecay="0.25" envSustain="0.6" envRelease="0.45"
                   triggerSidechainThreshold="0.5">)" +
             fiveAnchors + "</Props>",
         R"("snap": false, "gridX": 0, "gridY": 0, "freeRate": 0, "nodeMode": "ENV",
            "showAnchors": true, )" +
             juce::String(fiveAnchorsJson)},
        {"texts read as integers, presence over content", "lfo-1",
         R"(<Props mode="" gridX="7.9" gridY="-2" triggerMidiNoteLow="60"
                   triggerMidiNoteHigh="72.5" envTimeUnit="ms" envLength="2.5"
                   triggerType="midi" snap="yes"/>)",
         R"("mode": "", "snap": true, "gridX": 7, "gridY": -2, "freeRate": 0,
            "envTimeUnit": "ms", "envLength": 2.5, "triggerType": "midi",
            "triggerMidiNoteLow": 60, "triggerMidiNoteHigh": 72, "anchors": [])"},
        {"points in child order, only types beginning with Anchor", "LFO-1",
         R"(<Props><Anchor3 x="0.75" y="1"/><Anchor1 tension="0.2"/><anchor5 x="1"/>
                   <Anchor x="0.5" y="0.5" tension="0.5"/><Other x="9"/></Props>)",
         R"("snap": false, "gridX": 0, "gridY": 0, "freeRate": 0,
            "anchors": [{"x": 0.75, "y": 1, "tension": 0}, {"x": 0, "y": 0, "tension": 0.2},
                        {"x": 0.5, "y": 0.5, "tension": 0.5}])"},
        {"morph snapshots, one empty", "lfo-1",
         R"(<Props><MorphSnapshots>
                     <Snapshot0><Anchor0 x="0" y="1" tension="0.5"/><Anchor1 x="1" y="0" tension="0.5"/></Snapshot0>
                     <Snapshot1/>
                   </MorphSnapshots><Anchor0 x="0" y="0" tension="0.5"/></Props>)",
         R"("snap": false, "gridX": 0, "gridY": 0, "freeRate": 0,
            "morphSnapshots": [[{"x": 0, "y": 1, "tension": 0.5}, {"x": 1, "y": 0, "tension": 0.5}], []],
            "anchors": [{"x": 0, "y": 0, "tension": 0.5}])"},
        {"morph snapshots without any", "lfo-1", R"(<Props><MorphSnapshots/></Props>)",
         R"("snap": false, "gridX": 0, "gridY": 0, "freeRate": 0, "morphSnapshots": [],
            "anchors": [])"},
    };
    // In the case about child order, Anchor3 stays ahead of Anchor1, and a plain Anchor counts as
    // a point. The lower-case anchor5 and Other do not. An x, y or tension that is not stored
    // reads as 0, so Anchor1 with only a tension of 0.2 becomes a point at 0, 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        load(projectWithLfo(c.id, c.children));
        const auto document = exported();
        // The node type is the same for an envelope as for an LFO; only nodeMode in the data tells
        // them apart.
        EXPECT_EQ(withId(document["nodes"], c.id)["type"], "lfoDrawer");
        auto expected = json(withCommonKeys(c.lfoKeys));
        // The common keys are written for lfo-1, so the id of the case replaces theirs. It matters
        // for the case whose id is LFO-1 in capitals.
        expected.getDynamicObject()->setProperty("paramId", c.id);
        EXPECT_TRUE(jsonMatches(nodeData(document, c.id), expected));
    }
}

// Attributes loaded from XML are texts, so the cases above test only text conversion. Here the
// properties are set as bool, double and int, the forms they can take once the program has written
// them.
TEST_F(LfoNodeData, TypedSettingsConvertAsTheyAreStored)
{
    load(projectWithLfo("lfo-1", "<Props/>"));
    // A ValueTree is a handle to shared data, so setting properties through this copy changes the
    // loaded project that the export reads.
    auto props = child("lfo-1").getChildWithName(IDs::Props);
    props.setProperty(IDs::snap, true, nullptr);
    // Cut to 3, not rounded to 4, the same as the text 7.9 giving 7 above.
    props.setProperty(IDs::gridX, 3.99, nullptr);
    props.setProperty(IDs::freeRate, 2, nullptr);
    props.setProperty(IDs::rate, 4, nullptr);
    // Any number other than zero is true. Going through an integer first would turn 0.5 into 0 and
    // the result into false.
    props.setProperty(IDs::triggerPlay, 0.5, nullptr);
    const auto data = nodeData(exported(), "lfo-1");
    EXPECT_TRUE(jsonMatches(data["snap"], true));
    EXPECT_TRUE(jsonMatches(data["gridX"], 3));
    EXPECT_TRUE(jsonMatches(data["freeRate"], 2));
    EXPECT_TRUE(jsonMatches(data["rate"], "4")) << "a text setting stays text";
    EXPECT_TRUE(jsonMatches(data["triggerPlay"], true));
}

TEST(AnchorOrder, SortedByXWithAnythingWithoutXAsZero)
{
    // The array belongs to a temporary var that ends with this statement, so it is copied into a
    // list that can be sorted afterwards.
    auto list =
        *json(R"([{"x": 0.5}, {"x": 0}, {"x": 1}, {"y": 7}, "text", {"x": -1}])").getArray();
    sortAnchorsByX(list);
    // Entries without an x are kept and not dropped: six go in and six come out.
    ASSERT_EQ(list.size(), 6);
    EXPECT_TRUE(jsonMatches(list[0], json(R"({"x": -1})")));
    // These three places hold the x of 0, the object with only y, and the text, which all read as
    // zero. Their order among themselves is not checked here.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ((double)list[i].getProperty("x", 0.0), 0.0) << i;
    EXPECT_TRUE(jsonMatches(list[4], json(R"({"x": 0.5})")));
    EXPECT_TRUE(jsonMatches(list[5], json(R"({"x": 1})")));
}

// Two points at one x, one held as typed (0.3) and one as the modulator's
// float gave it back: the page shows them in the tree's order, as the
// running curve plays them, whichever form each x is held in.
TEST(AnchorOrder, PointsAtOneXKeepTheTreesOrderAsTheCurvePlaysThem)
{
    // 0.30000001192092896 is what 0.3 becomes when stored as a float and widened to double again.
    // Compared as doubles, the first text would be reordered, since its first x is the larger by
    // about 0.00000001. Compared as floats the two are equal, and a stable sort then leaves them
    // as they stand, so y is 1 and then 0.6 for both texts.
    for (const char* text : {R"([{"x": 0.30000001192092896, "y": 1}, {"x": 0.3, "y": 0.6}])",
                             R"([{"x": 0.3, "y": 1}, {"x": 0.30000001192092896, "y": 0.6}])"})
    {
        auto list = *json(text).getArray();
        sortAnchorsByX(list);
        EXPECT_EQ((double)list[0].getProperty("y", 0.0), 1.0) << text;
        EXPECT_EQ((double)list[1].getProperty("y", 0.0), 0.6) << text;
    }
}
