// Modulation table rows: link rows, lone source rows and free link rows of
// one project, with their ids, destinations, LFO summaries and themes.

#include "ExportFixture.h"

namespace
{
// The project mixes sources with links, sources without any, and free links, plus entries of
// slot-b that must leave no row: control-4, control-8 and all of macro-3. The only link of lfo-2
// is one of these, so lfo-2 is listed as a lone source.
const char* modTableProject = R"(
<Ferrulo selected_slot="slot-a">
  <Params>
    <Param1 id="knob-1" BaseValue="0.3" theme="kt" FX="-1"/>
    <Param2 id="knob-2" FX="-1"/>
  </Params>
  <Macros>
    <Macro1 id="macro-1" Text="Drive" Value="0.4" theme="mt">
      <Param1 id="control-1" Text="Cutoff" Min="0.1" Max="0.6" Direction="1" Bypass="1"
              Bipolar="1" theme="ct"/>
      <LFO1 id="control-2" Text="CONTROL" Min="0" Max="1"/>
      <UnAssigned id="control-3" target="knob-1"/>
      <Param1 id="control-4" selected_slot="slot-b"/>
    </Macro1>
    <Macro2 id="macro-2"/>
    <LFO1 id="lfo-1" Value="0.9" theme="lt">
      <Props mode="FREE" rate="Bar" freeRate="0.2">
        <Anchor0 x="0.75" y="1"/>
        <Anchor1 x="0" y="0" tension="0.3"/>
        <Anchor2 x="0.5" y="0.5" tension="0.5"/>
      </Props>
      <Macro2 id="control-5" Text="control"/>
    </LFO1>
    <LFO2 id="lfo-2" Value="0.7"><Props/><Param1 id="control-8" selected_slot="slot-b"/></LFO2>
    <LFO3 id="lfo-3"/>
    <UnAssigned id="control-6"/>
    <Param1 id="control-7" Text="Free" Min="0.2" Max="0.3" theme="ft"/>
    <Macro3 id="macro-3" selected_slot="slot-b"><Param1 id="control-9"/></Macro3>
  </Macros>
  <Comments/><Slots/>
</Ferrulo>)";

// A link row's id is the source's tree type, the link's index among the source's children, and the
// running row number. LFO1-1-4 has index 1 because Props is child 0. Lone sources have no index,
// and free links come last with the prefix orphan. Skipped entries use up no row number: control-4
// is left out, and macro-2 directly follows as row 3. Link rows without Min and Max show 0 to 0,
// lone rows 0 to 1.
const char* rows = R"([
  {"id": "Macro1-0-0", "macro": "Drive", "macroValue": 0.4, "macroId": "macro-1",
   "isLfoMacro": false, "param": "Cutoff", "paramTag": "Param1", "rangeMin": 0.1,
   "rangeMax": 0.6, "inv": true, "val": 0.3, "bypass": true, "bipolar": true,
   "controlId": "control-1", "paramId": "knob-1", "macroTheme": "mt", "controlTheme": "ct",
   "paramTheme": "kt"},
  {"id": "Macro1-1-1", "macro": "Drive", "macroValue": 0.4, "macroId": "macro-1",
   "isLfoMacro": false, "param": "LFO1", "paramTag": "LFO1", "rangeMin": 0, "rangeMax": 1,
   "inv": false, "val": 0.2, "bypass": false, "bipolar": false, "controlId": "control-2",
   "isDestMacro": true, "isDestLfo": true, "destMacroId": "lfo-1", "macroTheme": "mt",
   "paramTheme": "lt"},
  {"id": "Macro1-2-2", "macro": "Drive", "macroValue": 0.4, "macroId": "macro-1",
   "isLfoMacro": false, "param": "---", "paramTag": "UnAssigned", "rangeMin": 0,
   "rangeMax": 0, "inv": false, "val": 0.5, "bypass": false, "bipolar": false,
   "controlId": "control-3", "macroTheme": "mt"},
  {"id": "Macro2-3", "macro": "Macro2", "macroValue": 0, "macroId": "macro-2",
   "isLfoMacro": false, "param": "---", "paramTag": "", "rangeMin": 0, "rangeMax": 1,
   "inv": false, "val": 0.5, "bypass": false},
  {"id": "LFO1-1-4", "macro": "LFO1", "macroValue": 0.2, "macroId": "lfo-1",
   "isLfoMacro": true,
   "lfoAnchors": [{"x": 0, "y": 0, "tension": 0.3}, {"x": 0.5, "y": 0.5, "tension": 0.5},
                  {"x": 0.75, "y": 1, "tension": 0.5}],
   "lfoMode": "FREE", "lfoRate": "Bar", "param": "Macro2", "paramTag": "Macro2",
   "rangeMin": 0, "rangeMax": 0, "inv": false, "val": 0.5, "bypass": false,
   "bipolar": false, "controlId": "control-5", "isDestMacro": true, "isDestLfo": false,
   "destMacroId": "macro-2", "macroTheme": "lt"},
  {"id": "LFO2-5", "macro": "LFO2", "macroValue": 0.7, "macroId": "lfo-2",
   "isLfoMacro": true, "param": "---", "paramTag": "", "rangeMin": 0, "rangeMax": 1,
   "inv": false, "val": 0.5, "bypass": false},
  {"id": "LFO3-6", "macro": "LFO3", "macroValue": 0, "macroId": "lfo-3",
   "isLfoMacro": true, "param": "---", "paramTag": "", "rangeMin": 0, "rangeMax": 1,
   "inv": false, "val": 0.5, "bypass": false},
  {"id": "orphan-UnAssigned-7", "macro": "---", "macroValue": 0.5, "isLfoMacro": false,
   "param": "---", "paramTag": "UnAssigned", "rangeMin": 0, "rangeMax": 0, "inv": false,
   "val": 0.5, "bypass": false, "bipolar": false, "controlId": "control-6"},
  {"id": "orphan-Param1-8", "macro": "---", "macroValue": 0.5, "isLfoMacro": false,
   "param": "Free", "paramTag": "Param1", "rangeMin": 0.2, "rangeMax": 0.3, "inv": false,
   "val": 0.3, "bypass": false, "bipolar": false, "controlId": "control-7",
   "paramId": "knob-1", "controlTheme": "ft", "paramTheme": "kt"}
])";
} // namespace

class ModTableRows : public EditorStateExport
{
};

TEST_F(ModTableRows, OneRowPerRouteNumberedInTableOrder)
{
    // The values compared here come from different places. An LFO with a free rate shows that, so
    // lfo-1 reads 0.2 and not its Value of 0.9, while lfo-2 has none and reads 0.7. val is the
    // destination's: 0.3 from the knob's BaseValue, 0.2 from the LFO's free rate, and otherwise
    // 0.5. The anchors, stored at x 0.75, 0 and 0.5, are sorted by x for the table, and a missing
    // tension reads as 0.5 here, where node data gives 0.
    load(modTableProject);
    EXPECT_TRUE(jsonMatches(exported()["modTableRows"], json(rows)));
}

TEST_F(ModTableRows, AnLfoWithoutFreeRateShowsItsValue)
{
    load(modTableProject);
    // The property is removed from the loaded tree itself, so the export below sees an LFO that
    // has Props but no free rate.
    child("lfo-1").getChildWithName("Props").removeProperty("freeRate", nullptr);
    const auto document = exported();
    // As a source the LFO falls back to its Value of 0.9. As a destination it does not: val
    // becomes 0.5.
    EXPECT_TRUE(jsonMatches(withId(document["modTableRows"], "LFO1-1-4")["macroValue"], 0.9));
    EXPECT_TRUE(jsonMatches(withId(document["modTableRows"], "Macro1-1-1")["val"], 0.5))
        << "a destination LFO without free rate";
}

// A link made by dragging stores the placeholder text "Control" (or none):
// its row names the destination by the destination's own label, and only an
// entry without a destination reads "---". The stored text stays.
TEST_F(ModTableRows, ADraggedLinkShowsItsDestinationsLabel)
{
    // The placeholder is spelled in three ways, Control, control and CONTROL, and all must be
    // recognised. macro-2 and lfo-1 have no links and so take up a row each.
    load(R"(
<Ferrulo>
  <Params>
    <Param1 id="knob-1" Text="Drums: Pan" FX="-1"/>
    <Param2 id="knob-2" FX="-1"/>
  </Params>
  <Macros>
    <Macro1 id="macro-1" Text="Drive">
      <Param1 id="control-1" Text="Control"/>
      <Param1 id="control-2" Text=""/>
      <Param1 id="control-3" Text="Wide pan"/>
      <Param2 id="control-4" Text="Control"/>
      <LFO1 id="control-5" Text="control"/>
      <Macro2 id="control-6" Text="CONTROL"/>
      <UnAssigned id="control-7" Text="Control" target="knob-1"/>
    </Macro1>
    <Macro2 id="macro-2" Text="Tone"/>
    <LFO1 id="lfo-1" Text="Wobble"/>
    <Param1 id="control-8" Text="Control"/>
    <UnAssigned id="control-9" Text="Control"/>
  </Macros>
  <Comments/><Slots/>
</Ferrulo>)");
    const auto document = exported();
    // macro-1 gives rows 0 to 6, and the lone macro-2 and lfo-1 take rows 7 and 8, so the free
    // links are numbered 9 and 10. Adding a source or link to the project shifts these ids.
    const std::vector<std::pair<const char*, const char*>> labels{
        {"Macro1-0-0", "Drums: Pan"},      // a knob
        {"Macro1-1-1", "Drums: Pan"},      // an empty text
        {"Macro1-2-2", "Wide pan"},        // a text of its own stays
        {"Macro1-3-3", "Param2"},          // a knob without a label: its tree type
        {"Macro1-4-4", "Wobble"},          // an LFO
        {"Macro1-5-5", "Tone"},            // a macro
        {"Macro1-6-6", "---"},             // no destination; "target" plays no part
        {"orphan-Param1-9", "Drums: Pan"}, // a free link onto a knob
        {"orphan-UnAssigned-10", "---"},
    };
    for (const auto& [id, label] : labels)
        EXPECT_TRUE(jsonMatches(withId(document["modTableRows"], id)["param"], juce::String(label)))
            << id;
    // The label is worked out for the row only. Writing it back would turn the placeholder into a
    // text of its own, and the row would then stop following later changes of the destination's
    // label.
    EXPECT_EQ(child("control-1")["Text"].toString(), "Control");
    EXPECT_EQ(child("control-2")["Text"].toString(), "");
}
