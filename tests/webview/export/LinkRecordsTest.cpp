// Link nodes and edges: one node per link, the edges in and out with their
// handles and colours, further targets, free link entries, and the slot,
// hidden and mapping cases.

#include "ExportFixture.h"

#include "foundation/shared/Identifiers.h"
#include "handlers/export/LinkRecords.h"

namespace
{
// Knobs Param1 and Param2 (Param2 in another slot), macros Macro1 and
// Macro2, and an LFO of tree type LFO1; the test puts the links in.
juce::String projectWithLinks(const juce::String& links)
{
    // The links go in ahead of LFO1, so whatever a test adds comes before lfo-1 in the tree. The
    // node orders expected below depend on this, as does the idx of a free link.
    return R"(
<Ferrulo selected_slot="slot-a">
  <Params>
    <Param1 id="knob-1" FX="-1"/>
    <Param2 id="knob-2" FX="-1" selected_slot="slot-b"/>
  </Params>
  <Macros>)" +
           links +
           R"(
    <LFO1 id="lfo-1"><Props freeRate="0.3"/></LFO1>
  </Macros>
  <Comments/><Slots/>
</Ferrulo>)";
}

// Each edge as "id target-handle colour".
juce::StringArray edgesOf(const juce::var& document)
{
    // The edges stay in document order, so comparing these lists checks the order of the edges as
    // well as their content.
    juce::StringArray edges;
    for (const auto& edge : *document["edges"].getArray())
        edges.add(edge["id"].toString() + " " + edge["targetHandle"].toString() + " " +
                  edge["style"]["stroke"].toString());
    return edges;
}
} // namespace

class LinkRecords : public EditorStateExport
{
};

TEST(LinkHandles, EachDrivenPropertyHasItsHandle)
{
    // The match is exact and case-sensitive: EnvAttack with a capital finds nothing. A property
    // without a handle gives an empty text, and the edge then falls back to the input handle, as
    // the test of targets below shows for rate.
    const struct
    {
        const char* destProp;
        const char* handle;
    } cases[] = {{"envDelay", "env-delay"},
                 {"envAttack", "env-attack"},
                 {"envHold", "env-hold"},
                 {"envDecay", "env-decay"},
                 {"envSustain", "env-sustain"},
                 {"envRelease", "env-release"},
                 {"morphValue", "morph"},
                 {"freeRate", "input"},
                 {"rate", ""},
                 {"EnvAttack", ""},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(destPropToHandle(c.destProp), c.handle) << c.destProp;
}

TEST_F(LinkRecords, ALinkToTwoKnobsIsOneNodeWithAnEdgeInAndOneToEachKnob)
{
    // Both entries have the id control-1. The first one supplies the node's data and position; the
    // second adds only its edge, so its X, Y and Bypass must not show up in the node.
    load(projectWithLinks(R"(
    <Macro1 id="macro-1">
      <Param1 id="control-1" X="10" Y="20" Min="0.1" Max="0.9" theme="t" collapsed="0"/>
      <Param2 id="control-1" X="99" Y="99" Bypass="1"/>
    </Macro1>)"));
    const auto document = exported();
    // A link's node comes right after the macro that holds it, and knobs follow all children of
    // Macros. knob-2 has no node because it is in slot-b, although an edge to it is still
    // exported.
    EXPECT_EQ(idsOf(document["nodes"]).joinIntoString(","), "macro-1,control-1,lfo-1,knob-1");
    // What the entry does not store takes a default: modDepth 0, skew 0.5 and the flags false.
    // knobId names the destination of the first entry only.
    EXPECT_TRUE(jsonMatches(withId(document["nodes"], "control-1"), json(R"(
        {"id": "control-1", "type": "control", "position": {"x": 10, "y": 20},
         "style": {"--node-theme": "t"},
         "data": {"macroId": "macro-1", "knobId": "knob-1", "rangeMin": 0.1, "rangeMax": 0.9,
                  "modDepth": 0, "skew": 0.5, "isBypassed": false, "isReversed": false,
                  "isBipolar": false, "isMapping": false, "isCollapsed": false, "theme": "t",
                  "slotId": ""},
         "className": "theme-t"})")));
    // The edge in appears once although two entries lie under macro-1; each entry adds its own
    // edge out.
    EXPECT_EQ(edgesOf(document), juce::StringArray({
                                     "edge-macro-1-control-1 input #0088ff",
                                     "edge-control-1-knob-1 input #ff0055",
                                     "edge-control-1-knob-2 input #ff0055",
                                 }))
        << "a knob of another slot still gets its edge";
    EXPECT_TRUE(jsonMatches(document["edges"][0], json(R"(
        {"id": "edge-macro-1-control-1", "source": "macro-1", "sourceHandle": "output",
         "target": "control-1", "targetHandle": "input",
         "style": {"stroke": "#0088ff", "strokeWidth": 2}})")));
}

TEST_F(LinkRecords, TheSameLinkUnderTwoMacrosGetsAnEdgeInFromEach)
{
    load(projectWithLinks(R"(
    <Macro1 id="macro-1"><Param1 id="control-1"/></Macro1>
    <Macro2 id="macro-2"><Param1 id="control-1"/></Macro2>)"));
    const auto document = exported();
    EXPECT_EQ(idsOf(document["nodes"]).joinIntoString(","),
              "macro-1,control-1,macro-2,lfo-1,knob-1");
    // Both entries drive knob-1, yet the edge from control-1 to knob-1 is listed once. The second
    // entry adds only the edge from its own macro.
    EXPECT_EQ(edgesOf(document), juce::StringArray({
                                     "edge-macro-1-control-1 input #0088ff",
                                     "edge-control-1-knob-1 input #ff0055",
                                     "edge-macro-2-control-1 input #0088ff",
                                 }));
}

TEST_F(LinkRecords, TargetsByTypeOrStatedWithTheHandleOfTheDrivenProperty)
{
    // Each entry is placed inside Macro1, so macro-1 is the source throughout. knobId takes a
    // stated target as it stands, even one that no longer exists, or else the knob found by a
    // Param type. An LFO found by type leaves it empty. A handle other than input is also appended
    // to the edge id: morphValue gives edge-control-1-lfo-1-morph, while freeRate gives
    // edge-control-1-lfo-1.
    const struct
    {
        const char* what;
        const char* entry;
        juce::StringArray edgesOut; // after the edge into the link
        const char* knobId;
    } cases[] = {
        {"unassigned", R"(<UnAssigned id="control-1"/>)", {}, ""},
        {"an LFO's morph",
         R"(<LFO1 id="control-1" destProp="morphValue"/>)",
         {"edge-control-1-lfo-1-morph morph #ff0055"},
         ""},
        {"an LFO's free rate",
         R"(<LFO1 id="control-1" destProp="freeRate"/>)",
         {"edge-control-1-lfo-1 input #ff0055"},
         ""},
        {"an LFO property without a handle",
         R"(<LFO1 id="control-1" destProp="rate"/>)",
         {"edge-control-1-lfo-1 input #ff0055"},
         ""},
        {"an LFO without destProp",
         R"(<LFO1 id="control-1"/>)",
         {"edge-control-1-lfo-1 input #ff0055"},
         ""},
        {"a stated knob over the type",
         R"(<Macro2 id="control-1" target="knob-1"/>)",
         {"edge-control-1-knob-1 input #ff0055"},
         "knob-1"},
        {"a stated macro",
         R"(<UnAssigned id="control-1" target="macro-2"/>)",
         {"edge-control-1-macro-2 input #ff0055"},
         "macro-2"},
        {"its own source", R"(<UnAssigned id="control-1" target="macro-1"/>)", {}, "macro-1"},
        {"its own source by type", R"(<Macro1 id="control-1"/>)", {}, ""},
        {"a target that is gone",
         R"(<Param7 id="control-1" target="knob-gone"/>)",
         {},
         "knob-gone"},
        {"further targets of one link",
         R"(<Param1 id="control-1"><Props/><Macro2 destProp="x"/><LFO1 destProp="envHold"/>
              <UnAssigned target="macro-1"/><Param2/></Param1>)",
         {"edge-control-1-knob-1 input #ff0055", "edge-control-1-macro-2 input #ff0055",
          "edge-control-1-lfo-1-env-hold env-hold #ff0055", "edge-control-1-macro-1 input #ff0055"},
         "knob-1"},
    };
    // In the last case the children of the entry are its further targets. Props is passed over and
    // the nested Param2 adds no edge. A further target may lead back to the source: the nested
    // UnAssigned gives an edge to macro-1, whereas an entry that itself points at macro-1 gives
    // none.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Macro2 is added beside the source so that entries aimed at it, by type or by stated id,
        // find something to connect to.
        load(projectWithLinks(juce::String(R"(<Macro1 id="macro-1">)") + c.entry +
                              R"(</Macro1><Macro2 id="macro-2"/>)"));
        const auto document = exported();
        auto expected = c.edgesOut;
        // The edge into the link is expected in every case, including links that lead nowhere.
        expected.insert(0, "edge-macro-1-control-1 input #0088ff");
        EXPECT_EQ(edgesOf(document), expected);
        EXPECT_EQ(nodeData(document, "control-1")["knobId"], c.knobId);
    }
}

TEST_F(LinkRecords, SlotsHiddenEntriesAndMapping)
{
    // The first control-1 entry is in slot-b and is passed over, so the second one makes the node,
    // with X 5 and an edge to knob-2. The entry with an empty id adds no edge.
    load(projectWithLinks(R"(
    <Macro1 id="macro-1">
      <Param1 id="control-1" selected_slot="slot-b"/>
      <Param2 id="control-1" selected_slot="slot-a" X="5" Y="6"/>
      <Param1 id="control-2" Hidden="1"/>
      <Param1 id="" />
    </Macro1>)"));
    // The id being mapped is that of a link here, and only the node with this id may report
    // isMapping. Both fields are set before the export, which reads them.
    extension->parameterCapture.mappingMacroId = "control-2";
    extension->parameterCapture.mappingMode = 1;
    const auto document = exported();
    EXPECT_EQ(edgesOf(document), juce::StringArray({
                                     "edge-macro-1-control-1 input #0088ff",
                                     "edge-control-1-knob-2 input #ff0055",
                                     "edge-macro-1-control-2 input #0088ff",
                                     "edge-control-2-knob-1 input #ff0055",
                                 }))
        << "the entry of another slot gives nothing";
    EXPECT_EQ(withId(document["nodes"], "control-1")["position"]["x"], juce::var(5));
    const auto hidden = withId(document["nodes"], "control-2");
    // A hidden link is still exported with its edges. It is only styled as hidden and put behind
    // the others.
    EXPECT_EQ(hidden["style"]["visibility"], "hidden");
    EXPECT_EQ(hidden["zIndex"], juce::var(-2));
    EXPECT_TRUE((bool)hidden["data"]["isMapping"]);
    EXPECT_FALSE((bool)nodeData(document, "control-1")["isMapping"]);
}

TEST_F(LinkRecords, FreeLinkEntriesAreNodesOfTheirOwnWithInputHandlesOnly)
{
    // These links lie directly under Macros, without a source. The entry for control-3 is in
    // slot-b and must leave no node or edge.
    load(projectWithLinks(R"(
    <Macro1 id="macro-1"/>
    <LFO1 id="control-1" destProp="envAttack" Min="0.1" Max="0.2" Text="Free">
      <Macro1 destProp="morphValue"/>
    </LFO1>
    <Param1 id="control-1" Min="0.3" Max="0.4" Bypass="1" ModDepth="0.7" Skew="0.2"/>
    <Param1 id="control-3" selected_slot="slot-b"/>)"));
    const auto document = exported();
    // There is no edge in, for want of a source. The handle is input even for envAttack and
    // morphValue, and the ids get no suffix, unlike links under a macro. The LFO1 entry comes
    // first in the tree under its own type name, yet its edge must reach lfo-1 and not the entry
    // itself.
    EXPECT_EQ(edgesOf(document), juce::StringArray({
                                     "edge-control-1-lfo-1 input #ff0055",
                                     "edge-control-1-macro-1 input #ff0055",
                                     "edge-control-1-knob-1 input #ff0055",
                                 }));
    // The first node of the link takes the link keys of each free entry in
    // turn, the last one's values standing; the later node is dropped.
    const auto nodes = document["nodes"];
    // Two entries share the id control-1, and a single node remains, at the place of the first
    // one.
    EXPECT_EQ(idsOf(nodes).joinIntoString(","), "macro-1,control-1,lfo-1,knob-1");
    EXPECT_EQ(withId(nodes, "control-1")["type"], "control");
    // idx is 1 because the first entry is the second child of Macros, and the label Free comes
    // from it too. The range shows the overwriting: the first entry stores 0.1 to 0.2, the second
    // 0.3 to 0.4, and the latter stands. Bypass, skew, modDepth and knobId also come from the
    // second. Unlike a link under a macro, the node has no macroId.
    EXPECT_TRUE(jsonMatches(nodeData(document, "control-1"), json(R"(
        {"idx": 1, "paramId": "control-1", "label": "Free", "value": 0, "color": "#ff0055",
         "theme": "", "slotId": "", "isMidiLearning": false, "isMapping": false,
         "automationBypassed": false, "automationLaneVisible": false,
         "rangeMin": 0.3, "rangeMax": 0.4, "isBypassed": true, "isReversed": false,
         "isBipolar": false, "skew": 0.2, "modDepth": 0.7, "knobId": "knob-1"})")));
}
