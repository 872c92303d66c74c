// Carrier records: finding their effect again, removing it with the record,
// and writing the note range and the morph controller.

#include "support/CarrierProject.h"

#include "modulation/carriers/CarrierSliders.h"

namespace
{
// Puts carrier effects on simulated tracks through recordFor and checks what their records do when
// the project changes under them. A record finds its effect again from a track GUID and an effect
// GUID, and the tests move, delete or swap the tracks and effects to see whether resolve still
// agrees. Destroying a record can delete its effect, so keepFx and stale decide what is left on
// the track afterwards. The slider tests spy on the writes, which shows the order, the value and
// the automation mode they are expected under.
class CarrierRecords : public CarrierProject
{
protected:
    MediaTrack* other = sim.addTrack("Other");
    MediaTrack* slot = sim.addTrack("Slot1");
};
} // namespace

TEST_F(CarrierRecords, ResolveFollowsTheEffectByGuid)
{
    auto carrier = recordFor(slot, carrierNode("Macro1", "macro-1"));
    const auto first = carrier->resolve();
    EXPECT_TRUE(first.found);
    EXPECT_EQ(first.track, slot);
    EXPECT_EQ(first.fxIndex, 0);

    // Another effect in front of it, and a track above its track.
    ReaperApi::TrackFX_AddByName(slot, "SimGain", false, -1000);
    // The add position -1000 puts SimGain first in the chain, so the carrier goes from index 0 to
    // 1, and this insert shifts the track's own index too. A record relying on either stored index
    // would now miss.
    ReaperApi::InsertTrackAtIndex(0, true);
    const auto moved = carrier->resolve();
    EXPECT_TRUE(moved.found);
    EXPECT_EQ(moved.track, slot);
    EXPECT_EQ(moved.fxIndex, 1);
}

TEST_F(CarrierRecords, ResolveReportsNotFound)
{
    struct Case
    {
        const char* what;
        // The lambdas that touch the track capture slot by reference, so they act on the track the
        // loop has just made for their case.
        std::function<void(ParamLinkJSFX&)> change;
    };
    const Case cases[] = {
        {"effect deleted", [&](ParamLinkJSFX&) { ReaperApi::TrackFX_Delete(slot, 0); }},
        {"another effect in its place",
         [&](ParamLinkJSFX&)
         {
             // Index 0 is occupied again after the swap, so the remembered position looks valid
             // and just the effect GUID tells the two apart.
             ReaperApi::TrackFX_Delete(slot, 0);
             ReaperApi::TrackFX_AddByName(slot, "SimGain", false, -1000);
         }},
        {"track deleted", [&](ParamLinkJSFX&) { ReaperApi::DeleteTrack(slot); }},
        {"no track GUID", [](ParamLinkJSFX& c) { c.trackGuid = ""; }},
        {"GUID of another track", [&](ParamLinkJSFX& c) { c.trackGuid = trackGuidHex(other); }},
        {"no FX GUID", [](ParamLinkJSFX& c) { c.fxGuid = ""; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh track per case is needed because some changes delete the track or its effect.
        slot = sim.addTrack("Slot");
        auto carrier = recordFor(slot, carrierNode("Macro1", "macro-1"));
        // With keepFx set, the record's destructor leaves the project's effect alone, so the
        // test's own change is what removes it.
        carrier->keepFx = true;
        ASSERT_TRUE(carrier->resolve().found) << "where it was found is remembered";
        c.change(*carrier);
        EXPECT_FALSE(carrier->resolve().found);
    }
}

TEST_F(CarrierRecords, ResolveNeedsTheFxCountAndGuids)
{
    for (const auto function :
         {reaper_api::index::TrackFX_GetCount, reaper_api::index::TrackFX_GetFXGUID})
    {
        auto carrier = recordFor(slot, carrierNode("Macro1", "macro-1"));
        carrier->keepFx = true;
        ASSERT_TRUE(carrier->resolve().found);
        // The earlier successful resolve does not help here: without the count or the GUID
        // function the remembered place cannot be confirmed, and the answer is not found.
        unbind(function);
        EXPECT_FALSE(carrier->resolve().found);
        restoreEntries();
    }
}

TEST_F(CarrierRecords, DeletingARecordRemovesItsEffectUnlessKeptOrStale)
{
    CarrierList carriers;
    carriers.add(recordFor(slot, carrierNode("Macro1", "macro-1")).release());
    carriers.add(recordFor(slot, carrierNode("Macro2", "macro-2")).release());
    carriers.add(recordFor(slot, carrierNode("Macro3", "macro-3")).release());
    ASSERT_EQ(fxCount(slot), 3);

    carriers[0]->keepFx = true;
    // Removing index 0 moves the next record down, so carriers[0] is macro-2 after this line and
    // macro-3 after the next removal. The effect count goes 3, 3, 3, 2.
    carriers.remove(0);
    EXPECT_EQ(fxCount(slot), 3);

    carriers[0]->stale = true;
    carriers.remove(0);
    EXPECT_EQ(fxCount(slot), 3);

    carriers.remove(0);
    EXPECT_EQ(fxCount(slot), 2);
    EXPECT_EQ(sim.console(), "");
    // The carrier files stay.
    EXPECT_TRUE(jsfxProjectFolder().getChildFile("macro-3.jsfx").existsAsFile());
}

TEST_F(CarrierRecords, ARecordWhoseEffectIsGoneSaysSoOnlyWhenNotStale)
{
    auto gone = recordFor(slot, carrierNode("Macro1", "macro-1"));
    auto staleOne = recordFor(other, carrierNode("Macro2", "macro-2"));
    ReaperApi::DeleteTrack(slot);
    ReaperApi::TrackFX_Delete(other, 0);

    // The stale flag has to be set before the reset, because the destructor reads it to decide
    // whether to report the missing effect.
    staleOne->stale = true;
    staleOne.reset();
    EXPECT_EQ(sim.console(), "");

    gone.reset();
    EXPECT_EQ(sim.console(),
              "[Quorvel] JSFX cleanup skipped (track/FX already gone) for macro-1\n");
}

TEST_F(CarrierRecords, NoteRangeGoesToTheFirstLfoOrEnvelopeRecordOfTheId)
{
    CarrierList carriers;
    carriers.add(recordFor(slot, carrierNode("Macro1", "macro-1")).release());
    carriers.add(recordFor(slot, withProps(carrierNode("LFO1", "lfo-1"), "LFO")).release());
    carriers.add(recordFor(slot, withProps(carrierNode("LFO2", "lfo-2"), "ENV")).release());
    for (auto* c : carriers)
        c->keepFx = true;
    // Mode 3 is write. The writes below are expected under 0, trim/read, and the mode must be back
    // at 3 afterwards.
    ReaperApi::SetTrackAutomationMode(slot, 3);
    spyOnSliderWrites();

    setJsfxNoteRange(carriers, "lfo-1", 36, 48);
    setJsfxNoteRange(carriers, "lfo-2", 60, 72);
    setJsfxNoteRange(carriers, "macro-1", 1, 2);
    setJsfxNoteRange(carriers, "lfo-none", 1, 2);

    // Four writes remain from four calls: the macro has no Props and the last id has no record, so
    // neither adds any. The mode in Props picks the slider pair, so "lfo-2" gets the envelope's
    // pair.
    const std::vector<SliderWrite> expected{
        {CarrierParam::lfoNoteLow, 36, 0},
        {CarrierParam::lfoNoteHigh, 48, 0},
        {CarrierParam::envNoteLow, 60, 0},
        {CarrierParam::envNoteHigh, 72, 0},
    };
    EXPECT_EQ(sliderWrites, expected);
    EXPECT_EQ(slider(slot, 1, CarrierParam::lfoNoteLow), 36);
    EXPECT_EQ(slider(slot, 2, CarrierParam::envNoteHigh), 72);
    EXPECT_EQ(ReaperApi::GetTrackAutomationMode(slot), 3);
}

TEST_F(CarrierRecords, NoteRangeStopsAtTheFirstMatchingRecordEvenWhenItIsGone)
{
    CarrierList carriers;
    auto node = withProps(carrierNode("LFO1", "lfo-1"), "LFO");
    // Both records carry the id "lfo-1". The lookup takes the one added first, and once its track
    // is deleted the call writes nothing, although the second record still has a live effect.
    carriers.add(recordFor(other, node).release());
    carriers.add(recordFor(slot, node).release());
    for (auto* c : carriers)
        c->keepFx = true;
    ReaperApi::DeleteTrack(other);
    spyOnSliderWrites();

    setJsfxNoteRange(carriers, "lfo-1", 36, 48);
    EXPECT_TRUE(sliderWrites.empty());
}

TEST_F(CarrierRecords, MorphControllerIsWrittenUnderTrimMode)
{
    auto carrier = recordFor(slot, withProps(carrierNode("LFO1", "lfo-1"), "LFO"));
    carrier->keepFx = true;
    ReaperApi::SetTrackAutomationMode(slot, 2);
    spyOnSliderWrites();

    setJsfxMorphCC(*carrier, 74);
    EXPECT_EQ(sliderWrites, (std::vector<SliderWrite>{{CarrierParam::morphCc, 74, 0}}));
    EXPECT_EQ(slider(slot, 0, CarrierParam::morphCc), 74);
    EXPECT_EQ(ReaperApi::GetTrackAutomationMode(slot), 2);

    // With the effect gone the call must do nothing, so the spy still holds the single write from
    // before.
    ReaperApi::TrackFX_Delete(slot, 0);
    setJsfxMorphCC(*carrier, 10);
    EXPECT_EQ(sliderWrites.size(), 1u);
}
