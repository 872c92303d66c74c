// Knob nodes against the simulated REAPER: REAPER's display text of each
// target's current value (track effects, the master track's, take effects),
// knobs whose target is gone, and the knob's own stored keys.

#include "ExportFixture.h"

#include "foundation/shared/Identifiers.h"

namespace
{
// No Track, FX or Param is stored here; the knobs are added in code, so each test controls which
// target exists.
const char* project = R"(
<Ferrulo selected_slot="slot-a">
  <Params/><Macros/><Comments/><Slots/>
</Ferrulo>)";
} // namespace

class KnobNodes : public EditorStateExport
{
protected:
    // Leaves one track, index 0, with one effect, one item and one take. The synth and the master
    // carry different effects, which makes their texts differ. The parameters are moved to 0.7 and
    // 0.25 so that the texts belong to values the fixture has chosen.
    KnobNodes()
    {
        synth = sim.addTrack("Synth");
        ReaperApi::TrackFX_AddByName(synth, "VST3: SimFilter", false, -1);
        ReaperApi::TrackFX_AddByName(ReaperApi::GetMasterTrack(nullptr), "VST3: SimGain", false,
                                     -1);
        take = sim.addTake(sim.addItem(synth), "Take");
        sim.addTakeFx(take, "VST3: SimGain");
        ReaperApi::TakeFX_SetParamNormalized(take, 0, 1, 0.25);
        ReaperApi::TrackFX_SetParamNormalized(synth, 0, 0, 0.7);
        load(project);
    }

    // A knob under "Params" as a restored state holds it (the listeners
    // that set up new knobs stay out).
    juce::ValueTree addKnob(const juce::String& id, int track, int fx, int param)
    {
        // Restores the guard's former value when the function returns, so changes a test makes to
        // the knob afterwards are heard as usual.
        const juce::ScopedValueSetter<bool> quiet(extension->listenerGuard, true);
        // The tag counts on from the children present: the first knob is Param1, the next Param2.
        juce::ValueTree knob("Param" + juce::String(params().getNumChildren() + 1));
        knob.setProperty("id", id, nullptr);
        knob.setProperty(IDs::Track, track, nullptr);
        knob.setProperty(IDs::FX, fx, nullptr);
        knob.setProperty(IDs::Param, param, nullptr);
        params().appendChild(knob, nullptr);
        return knob;
    }

    // REAPER's own text, asked directly.
    std::string trackText(MediaTrack* track, int fx, int param) const
    {
        // Zeroed, so a call that writes nothing yields an empty string.
        char text[256] = {};
        simFunction<reaper::fn::TrackFX_GetFormattedParamValue>("TrackFX_GetFormattedParamValue")(
            track, fx, param, text, sizeof text);
        return text;
    }

    std::string takeText(int fx, int param) const
    {
        char text[256] = {};
        simFunction<reaper::fn::TakeFX_GetFormattedParamValue>("TakeFX_GetFormattedParamValue")(
            take, fx, param, text, sizeof text);
        return text;
    }

    MediaTrack* synth = nullptr;
    MediaItem_Take* take = nullptr;
};

// The call counts tell apart two ways of having no text. With FX -1 or track 7 there is nothing to
// ask and no call is made. With effect 3 or parameter 99 the track exists, so REAPER is asked once
// and its refusal leaves the key out. The master track is reached by -1 and also by the track
// count, which is 1 here.
TEST_F(KnobNodes, DisplayTextsOfTrackMasterAndTakeEffectsWithOneCallEach)
{
    const auto master = ReaperApi::GetMasterTrack(nullptr);
    const struct
    {
        const char* id;
        int track, fx, param;
        bool onTake;
        std::string text; // empty: no "displayValue"
        int trackCalls, takeCalls;
    } cases[] = {
        {"knob-synth", 0, 0, 0, false, trackText(synth, 0, 0), 1, 0},
        {"knob-master-by-minus-one", -1, 0, 0, false, trackText(master, 0, 0), 1, 0},
        {"knob-master-by-count", 1, 0, 1, false, trackText(master, 0, 1), 1, 0},
        {"knob-volume", 0, -1, 0, false, "", 0, 0},
        {"knob-fx-gone", 0, 3, 0, false, "", 1, 0},
        {"knob-param-gone", 0, 0, 99, false, "", 1, 0},
        {"knob-track-gone", 7, 0, 0, false, "", 0, 0},
        {"knob-take", 0, 0, 1, true, takeText(0, 1), 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        // Removes the knob of the previous case, which would otherwise be exported too and add to
        // the counts.
        load(project);
        auto knob = addKnob(c.id, c.track, c.fx, c.param);
        // Item and Take are what turns the same three numbers into a take effect: effect 0,
        // parameter 1 is then looked up on the take, and the track function must stay unused.
        if (c.onTake)
        {
            knob.setProperty(IDs::Item, 0, nullptr);
            knob.setProperty(IDs::Take, 0, nullptr);
        }
        // The expected texts and the set-up have called REAPER already; from here on the export
        // alone is counted.
        resetCalls();
        const auto data = nodeData(exported(), c.id);
        EXPECT_EQ(calls(reaper_api::index::TrackFX_GetFormattedParamValue), c.trackCalls);
        EXPECT_EQ(calls(reaper_api::index::TakeFX_GetFormattedParamValue), c.takeCalls);
        ASSERT_TRUE(data.isObject());
        EXPECT_EQ(data.hasProperty("displayValue"), !c.text.empty());
        if (!c.text.empty())
        {
            EXPECT_EQ(data["displayValue"].toString(), juce::String(c.text));
        }
        EXPECT_EQ(data["paramId"], juce::String(c.id)) << "the rest is there whatever REAPER says";
    }
    // Guards the table itself: were both texts empty or equal, a knob that read the wrong track
    // would go unnoticed.
    EXPECT_FALSE(trackText(synth, 0, 0).empty());
    EXPECT_NE(trackText(synth, 0, 0), trackText(master, 0, 0));
}

TEST_F(KnobNodes, ATakeKnobWhoseItemOrTakeIsGoneHasNoDisplayText)
{
    // One item with one take exists, so item 1 is missing in the first pair and take 4 of item 0
    // in the second. Both must be noticed before REAPER is asked, hence the count of 0.
    for (const auto& [item, takeIndex] : {std::pair{1, 0}, std::pair{0, 4}})
    {
        load(project);
        auto knob = addKnob("knob-take", 0, 0, 1);
        knob.setProperty(IDs::Item, item, nullptr);
        knob.setProperty(IDs::Take, takeIndex, nullptr);
        resetCalls();
        EXPECT_FALSE(nodeData(exported(), "knob-take").hasProperty("displayValue"));
        EXPECT_EQ(calls(reaper_api::index::TakeFX_GetFormattedParamValue), 0);
    }
}

// The target is valid and would give a text, so the missing function is the sole reason for the
// missing key. The knob has to be exported without calling through the empty binding.
TEST_F(KnobNodes, NoDisplayTextWhileREAPERsFormattingIsUnbound)
{
    unbind(reaper_api::index::TrackFX_GetFormattedParamValue);
    addKnob("knob-synth", 0, 0, 0);
    EXPECT_FALSE(nodeData(exported(), "knob-synth").hasProperty("displayValue"));
}

// knob-b belongs to another slot and is left out, yet it still takes up a number: knob-c keeps idx
// 2, its position under "Params". knob-a names no slot and is shown with an empty slotId.
TEST_F(KnobNodes, StoredKeysInOrderAndTheSlotFilterCountingEveryChild)
{
    auto first = addKnob("knob-a", 0, -1, 0);
    auto other = addKnob("knob-b", 0, -1, 0);
    other.setProperty(IDs::selected_slot, "slot-b", nullptr);
    auto third = addKnob("knob-c", 0, 0, 0);
    third.setProperty(IDs::selected_slot, "slot-a", nullptr);
    third.setProperty(IDs::Text, "Cutoff", nullptr);
    third.setProperty(IDs::BaseValue, 0.6, nullptr);
    third.setProperty(IDs::Color, "00aaff", nullptr);
    third.setProperty(IDs::Min, 0.1, nullptr);
    third.setProperty(IDs::Max, 0.9, nullptr);
    third.setProperty(IDs::Skew, 0.3, nullptr);
    third.setProperty(IDs::theme, "t", nullptr);
    third.setProperty(IDs::showModArcs, true, nullptr);
    // A stored 0 must still be exported; the key depends on being present, not on its value, and
    // knob-a, which lacks it, has no "decimals".
    third.setProperty("decimals", 0, nullptr);
    third.setProperty(IDs::X, 120, nullptr);
    third.setProperty(IDs::Y, 80, nullptr);

    const auto document = exported();
    EXPECT_EQ(idsOf(document["nodes"]).joinIntoString(","), "knob-a,knob-c");
    // A knob with nothing but an id and a target gets 0 for its numbers, max included, and the
    // default colour. There is no displayValue, since its FX is -1.
    EXPECT_TRUE(jsonMatches(nodeData(document, "knob-a"), json(R"(
        {"idx": 0, "paramId": "knob-a", "label": "", "value": 0, "color": "#ff0055",
         "min": 0, "max": 0, "skew": 0, "isMapping": false, "theme": "", "slotId": ""})")));
    auto expected = json(R"(
        {"id": "knob-c", "type": "knob", "position": {"x": 120, "y": 80},
         "style": {"--node-theme": "t"},
         "data": {"idx": 2, "paramId": "knob-c", "label": "Cutoff", "value": 0.6,
                  "color": "#00aaff", "min": 0.1, "max": 0.9, "skew": 0.3, "isMapping": false,
                  "theme": "t", "slotId": "slot-a", "showModArcs": true, "decimals": 0,
                  "displayValue": "TEXT"},
         "className": "theme-t"})");
    // The text depends on the simulation, so it is filled in here. Replacing the value of an
    // existing key keeps that key in its place at the end of the object.
    expected["data"].getDynamicObject()->setProperty("displayValue",
                                                     juce::String(trackText(synth, 0, 0)));
    EXPECT_TRUE(jsonMatches(withId(document["nodes"], "knob-c"), expected));
}
