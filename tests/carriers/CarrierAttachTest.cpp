// Attaching carriers of macros, LFOs and envelopes to their slot tracks in
// a simulated project, and removing them with their records.

#include "support/CarrierProject.h"

#include "modulation/carriers/CarrierAttach.h"
#include "modulation/carriers/CarrierSliders.h"
#include "foundation/shared/Identifiers.h"

#include <functional>

namespace
{

// These tests attach carriers to nodes of a small state tree and compare three things: the record
// in the carrier list, the effect on the simulated slot track and the text on the console. A node
// names its slot by id, the slot names its track by GUID, and that GUID must also be in the scan
// passed to attachCarrier(). Slider writes are recorded only after spyOnSliderWrites(), so a test
// calls it before attaching.
class CarrierAttach : public CarrierProject
{
protected:
    // Runs after the member initialisers, so slotTrack already exists and its GUID can go into the
    // slot. addNode() puts its nodes under Macros, and their "slot-1" leads to this slot.
    CarrierAttach()
    {
        root.appendChild(juce::ValueTree(IDs::Macros), nullptr);
        juce::ValueTree slots(IDs::Slots);
        juce::ValueTree slot("Slot1");
        slot.setProperty("id", "slot-1", nullptr);
        slot.setProperty("TrackGUID", trackGuidHex(slotTrack), nullptr);
        slots.appendChild(slot, nullptr);
        root.appendChild(slots, nullptr);
    }

    // The scan as the Extension would hold it: one record per track, then
    // the master.
    static ProjectScan scan()
    {
        ProjectScan records;
        const int count = ReaperApi::CountTracks(nullptr);
        // The bound is inclusive on purpose: the extra pass, i == count, adds the master. With the
        // two fixture tracks, passes 0 and 1 give tracks and pass 2 the master.
        for (int i = 0; i <= count; ++i)
        {
            ProjectTrackInfo record;
            record.guid = trackGuidHex(i == count ? ReaperApi::GetMasterTrack(nullptr)
                                                  : ReaperApi::GetTrack(nullptr, i));
            records.push_back(record);
        }
        return records;
    }

    // The returned tree shares its data with the one under root, so properties a test sets on it
    // afterwards are seen by attach().
    juce::ValueTree addNode(const juce::String& type, const juce::String& id,
                            const juce::String& mode = {})
    {
        auto node = slotNode(type, id, mode, "slot-1");
        root.getChildWithName(IDs::Macros).appendChild(node, nullptr);
        return node;
    }

    // Takes a fresh scan on each call, so tracks are current. A result may not hold a carrier and
    // also report its slot track missing; the flag is kept in lastSlotTrackMissing because only
    // the pointer is returned.
    ParamLinkJSFX* attach(const juce::ValueTree& node)
    {
        const auto result = attachCarrier(node, root, carriers, scan());
        EXPECT_FALSE(result.carrier != nullptr && result.slotTrackMissing);
        lastSlotTrackMissing = result.slotTrackMissing;
        return result.carrier;
    }

    bool lastSlotTrackMissing = false;

    juce::ValueTree root{IDs::Ferrulo};
    // The host track is added first, so the slot track has index 1 and an effect put on the wrong
    // track shows up in fxCount(hostTrack).
    MediaTrack* hostTrack = sim.addTrack("Host");
    MediaTrack* slotTrack = sim.addTrack("Slot1");
    // Removing a record also removes its effect unless keepFx is set, so the list has to go while
    // the simulated project still exists. As a member of the derived class it is destroyed before
    // the base that holds sim.
    CarrierList carriers;
};
} // namespace

TEST_F(CarrierAttach, AMacroGetsItsCarrierOnItsSlotTrack)
{
    auto node = addNode("Macro1", "macro-1");
    // 0.3 has no exact single-precision form; (double)0.3f is about 0.300000012. The exact
    // comparisons below therefore fail if the value passes through a float on its way to the
    // record or the slider.
    node.setProperty(IDs::Value, 0.3, nullptr);

    auto* carrier = attach(node);
    ASSERT_NE(carrier, nullptr);
    ASSERT_EQ(carriers.size(), 1);
    EXPECT_EQ(carriers[0], carrier);
    EXPECT_EQ(carrier->nodeId, "macro-1");
    EXPECT_EQ(carrier->trackGuid, trackGuidHex(slotTrack));
    EXPECT_EQ(carrier->fxGuid, trackFxGuidHex(slotTrack, 0));
    EXPECT_EQ(carrier->filePath,
              jsfxProjectFolder().getChildFile("macro-1.jsfx").getFullPathName());
    EXPECT_TRUE(juce::File(carrier->filePath).existsAsFile());
    EXPECT_EQ(carrier->node, node);
    EXPECT_FALSE(carrier->props.isValid());
    EXPECT_FALSE(carrier->isLfo);
    EXPECT_FALSE(carrier->isEnv);
    EXPECT_EQ(carrier->lastValue, 0.3);

    ASSERT_EQ(fxCount(slotTrack), 1);
    EXPECT_EQ(fxCount(hostTrack), 0);
    char name[256] = {};
    ReaperApi::TrackFX_GetFXName(slotTrack, 0, name, sizeof(name));
    EXPECT_STREQ(name, "JS: Quorvel macro-1");
    EXPECT_FALSE(ReaperApi::TrackFX_GetOpen(slotTrack, 0));
    // As the timer side writes it later: a restored macro runs at the value
    // the live one ran at, not at its nearest single-precision value.
    EXPECT_EQ(slider(slotTrack, 0, CarrierParam::value), 0.3);
    EXPECT_EQ(sim.console(), "");
}

TEST_F(CarrierAttach, AttachingTwiceReturnsTheSameRecord)
{
    const auto node = addNode("Macro1", "macro-1");
    auto* first = attach(node);
    // The same pointer and both counts are checked, because a second attach could duplicate the
    // record, the effect or both.
    EXPECT_EQ(attach(node), first);
    EXPECT_EQ(carriers.size(), 1);
    EXPECT_EQ(fxCount(slotTrack), 1);
}

TEST_F(CarrierAttach, ALearnedControllerIsWrittenUnderTrimMode)
{
    auto node = addNode("Macro1", "macro-1");
    node.setProperty(IDs::MidiCC, 64, nullptr);
    node.setProperty(IDs::MidiChannel, "3", nullptr); // as a restored state brings it
    // Mode 4 is REAPER's write mode, in which parameter changes can be recorded as automation.
    // Each expected write ends in 0, the trim/read mode, and the track must be back in mode 4 once
    // attach() returns.
    ReaperApi::SetTrackAutomationMode(slotTrack, 4);
    spyOnSliderWrites();

    ASSERT_NE(attach(node), nullptr);
    EXPECT_EQ(sliderWrites, (std::vector<SliderWrite>{{CarrierParam::midiCc, 64, 0},
                                                      {CarrierParam::midiChannel, 3, 0}}));
    EXPECT_EQ(slider(slotTrack, 0, CarrierParam::midiCc), 64);
    EXPECT_EQ(slider(slotTrack, 0, CarrierParam::midiChannel), 3);
    EXPECT_EQ(ReaperApi::GetTrackAutomationMode(slotTrack), 4);
}

TEST_F(CarrierAttach, AnEnvelopeGetsNoteRangeAndStageDefaults)
{
    const auto node = addNode("LFO1", "lfo-env", "ENV");
    ReaperApi::SetTrackAutomationMode(slotTrack, 2);
    spyOnSliderWrites();

    auto* carrier = attach(node);
    ASSERT_NE(carrier, nullptr);
    // An envelope counts as an LFO too: isLfo is set for both modes and only isEnv tells them
    // apart.
    EXPECT_TRUE(carrier->isLfo);
    EXPECT_TRUE(carrier->isEnv);
    EXPECT_EQ(carrier->props, node.getChildWithName(IDs::Props));
    EXPECT_EQ(carrier->lastValue, 0.0);

    // Sliders 19 to 24 are the six stage values, written after the note range. The stages are
    // float literals because the comparison is exact and the values are written in single
    // precision. The rate slider does not appear in this list, so it is read back separately
    // below.
    const std::vector<SliderWrite> expected{
        {CarrierParam::envNoteLow, 0, 0},
        {CarrierParam::envNoteHigh, 127, 0},
        {19, 0.0, 0},
        {20, 0.15f, 0},
        {21, 0.15f, 0},
        {22, 0.25f, 0},
        {23, 0.6f, 0},
        {24, 0.45f, 0},
    };
    EXPECT_EQ(sliderWrites, expected);
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_NEAR(slider(slotTrack, 0, CarrierParam::envFirstStageValue + k),
                    ParamLinkJSFX::defaultStageValues[(size_t)k], 1e-6);
        // The record keeps the rounded value that was written, not the double from the defaults
        // table.
        EXPECT_EQ(carrier->stageValues[(size_t)k],
                  (double)(float)ParamLinkJSFX::defaultStageValues[(size_t)k]);
    }
    // Without a "freeRate" the rate slider is set to 0, over the file's 0.5.
    EXPECT_EQ(slider(slotTrack, 0, CarrierParam::value), 0.0);
    EXPECT_EQ(ReaperApi::GetTrackAutomationMode(slotTrack), 2);
}

TEST_F(CarrierAttach, AnEnvelopeTakesItsStagesAndNotesFromProps)
{
    auto node = addNode("LFO1", "lfo-env", "ENV");
    auto props = node.getChildWithName(IDs::Props);
    props.setProperty(IDs::triggerMidiNoteLow, 48, nullptr);
    // The high note is given as a string to check that it is converted to a number before it is
    // written.
    props.setProperty(IDs::triggerMidiNoteHigh, "60", nullptr);
    props.setProperty(IDs::envAttack, 0.5, nullptr);
    props.setProperty(IDs::envRelease, 0.9, nullptr);
    props.setProperty(IDs::freeRate, 0.2, nullptr);

    auto* carrier = attach(node);
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(slider(slotTrack, 0, CarrierParam::envNoteLow), 48);
    EXPECT_EQ(slider(slotTrack, 0, CarrierParam::envNoteHigh), 60);
    // Attack is stage 1 and release stage 5, counted from envFirstStageValue. 0.5 is exact in
    // single precision and needs no cast below, while 0.9 is not and is compared as (double)0.9f.
    EXPECT_NEAR(slider(slotTrack, 0, CarrierParam::envFirstStageValue + 1), 0.5, 1e-6);
    EXPECT_NEAR(slider(slotTrack, 0, CarrierParam::envFirstStageValue + 5), 0.9, 1e-6);
    EXPECT_EQ(carrier->stageValues[1], 0.5);
    EXPECT_EQ(carrier->stageValues[5], (double)0.9f);
    // The record holds the node's rate in full precision; the slider may differ by the rounding to
    // a float, about 3e-9 for 0.2.
    EXPECT_EQ(carrier->lastValue, 0.2);
    EXPECT_NEAR(slider(slotTrack, 0, CarrierParam::value), 0.2, 1e-7);
}

TEST_F(CarrierAttach, AnLfoGetsRateMorphAndNoteRange)
{
    auto node = addNode("LFO1", "lfo-1", "LFO");
    auto props = node.getChildWithName(IDs::Props);
    props.setProperty(IDs::freeRate, 0.7, nullptr);
    props.setProperty(IDs::morphValue, 0.3, nullptr);
    props.setProperty(IDs::triggerMidiNoteLow, 94, nullptr);
    ReaperApi::SetTrackAutomationMode(slotTrack, 2);
    spyOnSliderWrites();

    auto* carrier = attach(node);
    ASSERT_NE(carrier, nullptr);
    EXPECT_TRUE(carrier->isLfo);
    EXPECT_FALSE(carrier->isEnv);
    // The note range as the node holds it (no high: 127), as for an
    // envelope, so that a carrier made anew gates on the node's notes.
    EXPECT_EQ(sliderWrites, (std::vector<SliderWrite>{{CarrierParam::lfoNoteLow, 94, 0},
                                                      {CarrierParam::lfoNoteHigh, 127, 0},
                                                      {CarrierParam::morph, 0.3f, 0}}));
    EXPECT_EQ(slider(slotTrack, 0, CarrierParam::lfoNoteLow), 94);
    // The morph is remembered as written, in single precision, but lastValue keeps the node's own
    // 0.7, although the rate slider holds (double)0.7f, about 0.699999988.
    EXPECT_EQ(carrier->lastMorph, (double)0.3f);
    EXPECT_EQ(carrier->lastValue, 0.7);
    // In single precision, as the slider synchronisation writes the rate.
    EXPECT_EQ(slider(slotTrack, 0, CarrierParam::value), (double)0.7f);
    EXPECT_EQ(ReaperApi::GetTrackAutomationMode(slotTrack), 2);
}

// A reopened project's carriers hold the values their controllers sent last,
// which the instance that saved them followed then; the stage, morph or rate
// may have been set by hand since. The carrier taken on starts from those
// values, so that only a controller that moves again reaches the node.
TEST_F(CarrierAttach, ACarrierFoundInTheProjectStartsFromItsControllerInputs)
{
    // The order matters: the envelope is attached first and gets FX index 0, the LFO index 1. The
    // table below and the choice of record in the last loop rely on these indices.
    const auto envNode = addNode("LFO1", "lfo-env", "ENV");
    const auto lfoNode = addNode("LFO2", "lfo-1", "LFO");
    for (const auto& node : {envNode, lfoNode})
    {
        auto* fresh = attach(node);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->lastMidiInput, 0.0) << "a new effect holds the script's defaults";
    }
    // The stages' controller inputs lie two sliders apart, so stage k is at envFirstStageMidiIn +
    // 2 * k. Sustain, stage 4, is at +8 and attack, stage 1, at +2, matching the lastStageMidiIn
    // entries read below.
    const int sustainIn = CarrierParam::envFirstStageMidiIn + 2 * 4;
    const struct
    {
        const char* input;
        int fx;
        int param;
        double value;
        std::function<double(const ParamLinkJSFX&)> taken;
    } inputs[] = {
        {"envelope sustain", 0, sustainIn, 0.83,
         [](const ParamLinkJSFX& c) { return c.lastStageMidiIn[4]; }},
        {"envelope attack", 0, CarrierParam::envFirstStageMidiIn + 2, 0.25,
         [](const ParamLinkJSFX& c) { return c.lastStageMidiIn[1]; }},
        {"envelope rate", 0, CarrierParam::midiInput, 0.4,
         [](const ParamLinkJSFX& c) { return c.lastMidiInput; }},
        {"lfo morph", 1, CarrierParam::morphMidiIn, 0.6,
         [](const ParamLinkJSFX& c) { return c.lastMorphMidiIn; }},
        {"lfo rate", 1, CarrierParam::midiInput, 0.7,
         [](const ParamLinkJSFX& c) { return c.lastMidiInput; }},
    };
    // Written straight to the effects, so only a later attach that reads the sliders can bring
    // these values into a record.
    for (const auto& input : inputs)
        ReaperApi::TrackFX_SetParamNormalized(slotTrack, input.fx, input.param, input.value);

    // The project closed and opened: the records go, the effects stay.
    for (auto* carrier : carriers)
        carrier->keepFx = true;
    carriers.clear();
    auto* env = attach(envNode);
    auto* lfo = attach(lfoNode);
    ASSERT_NE(env, nullptr);
    ASSERT_NE(lfo, nullptr);
    // Still two effects: attach() took on the existing ones and did not add new ones with default
    // inputs.
    ASSERT_EQ(fxCount(slotTrack), 2);
    for (const auto& input : inputs)
    {
        SCOPED_TRACE(input.input);
        EXPECT_NEAR(input.taken(input.fx == 0 ? *env : *lfo), input.value, 1e-6);
    }
    // A stage whose controller input was never set still starts from 0, so one stage's value does
    // not spill into another.
    EXPECT_EQ(env->lastStageMidiIn[0], 0.0);
}

TEST_F(CarrierAttach, AnLfoWithoutPropsGetsOnlyItsEffect)
{
    // addNode() is called without a mode here, so the node brings no Props; the LFO then gets no
    // note range, morph or rate write.
    spyOnSliderWrites();
    auto* carrier = attach(addNode("LFO1", "lfo-1"));
    ASSERT_NE(carrier, nullptr);
    EXPECT_TRUE(carrier->isLfo);
    EXPECT_FALSE(carrier->props.isValid());
    EXPECT_TRUE(sliderWrites.empty());
    EXPECT_EQ(slider(slotTrack, 0, CarrierParam::value), 0.5); // the file's default
}

TEST_F(CarrierAttach, NoSlotTrackNoCarrier)
{
    // Three ways to have no track: slot-2 has no TrackGUID, slot-3 names a GUID that no track has,
    // and slot-none is not in the tree at all. All must end in the same result and message.
    auto slots = root.getChildWithName(IDs::Slots);
    juce::ValueTree trackless("Slot2");
    trackless.setProperty("id", "slot-2", nullptr);
    slots.appendChild(trackless, nullptr);
    juce::ValueTree deleted("Slot3");
    deleted.setProperty("id", "slot-3", nullptr);
    deleted.setProperty("TrackGUID", "0123456789ABCDEF0123456789ABCDEF", nullptr);
    slots.appendChild(deleted, nullptr);

    const std::string message =
        "[Quorvel] Cannot attach JSFX for macro-1: slot track not found (will retry)\n";
    // The simulated console keeps its earlier text, so the expected text grows by one message per
    // pass.
    std::string expectedConsole;
    for (const char* slotId : {"slot-2", "slot-3", "slot-none"})
    {
        SCOPED_TRACE(slotId);
        auto node = addNode("Macro1", "macro-1");
        node.setProperty(IDs::selected_slot, slotId, nullptr);
        EXPECT_EQ(attach(node), nullptr);
        EXPECT_TRUE(lastSlotTrackMissing);
        expectedConsole += message;
        EXPECT_EQ(sim.console(), expectedConsole);
    }
    EXPECT_EQ(carriers.size(), 0);
    EXPECT_EQ(fxCount(slotTrack) + fxCount(hostTrack), 0);
}

TEST_F(CarrierAttach, ASlotTrackTheScanDoesNotHoldIsNotUsed)
{
    // Calls attachCarrier() directly because the attach() helper would pass a full scan. Slot and
    // track both exist here; only the scan lacks the GUID, and that alone must stop the attach.
    const auto result = attachCarrier(addNode("Macro1", "macro-1"), root, carriers, ProjectScan{});
    EXPECT_EQ(result.carrier, nullptr);
    EXPECT_TRUE(result.slotTrackMissing);
    EXPECT_EQ(fxCount(slotTrack), 0);
}

TEST_F(CarrierAttach, AnEffectReaperCannotAddMeansNoCarrier)
{
    // An id that cannot name a carrier file: REAPER is not asked at all.
    EXPECT_EQ(attach(addNode("Macro1", "../../macro-1")), nullptr);
    // The slot track was found, so the flag stays false although there is no carrier; this tells a
    // failed effect from a track that may still turn up.
    EXPECT_FALSE(lastSlotTrackMissing);
    EXPECT_EQ(sim.console(),
              "[Quorvel] Cannot attach JSFX for ../../macro-1: FX creation failed\n");
    EXPECT_FALSE(jsfxProjectFolder().getParentDirectory().getChildFile("macro-1.jsfx").exists());

    // With the REAPER function unbound, even a valid id yields no effect, and neither a record nor
    // an effect may be left behind.
    unbind(reaper_api::index::TrackFX_AddByName);
    EXPECT_EQ(attach(addNode("Macro2", "macro-2")), nullptr);
    EXPECT_FALSE(lastSlotTrackMissing);
    EXPECT_EQ(carriers.size(), 0);
    EXPECT_EQ(fxCount(slotTrack), 0);
}

TEST_F(CarrierAttach, AnEffectThatCannotBeFoundAgainIsKeptForThePurge)
{
    // The effect can still be added, but without its GUID it cannot be identified afterwards. The
    // record is returned and stays in the list with an invalid node, and no slider is written.
    unbind(reaper_api::index::TrackFX_GetFXGUID);
    spyOnSliderWrites();
    auto* carrier = attach(addNode("Macro1", "macro-1"));
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carriers.size(), 1);
    EXPECT_FALSE(carrier->node.isValid());
    EXPECT_TRUE(sliderWrites.empty());
    EXPECT_EQ(sim.console(),
              "[Quorvel] JSFX attach failed: could not resolve track/FX for macro-1\n");
}

TEST_F(CarrierAttach, MessagesNeedTheConsole)
{
    unbind(reaper_api::index::ShowConsoleMsg);
    auto node = addNode("Macro1", "macro-1");
    // A missing slot is used because that path normally prints a message; without ShowConsoleMsg
    // it must fail just the same, only silently.
    node.setProperty(IDs::selected_slot, "slot-none", nullptr);
    EXPECT_EQ(attach(node), nullptr);
    EXPECT_EQ(sim.console(), "");
}

TEST_F(CarrierAttach, RemovingARecordRemovesItsEffect)
{
    attach(addNode("Macro1", "macro-1"));
    attach(addNode("LFO1", "lfo-1", "LFO"));
    attach(addNode("LFO2", "lfo-2", "ENV"));
    ASSERT_EQ(fxCount(slotTrack), 3);

    // The middle effect of three is removed, so lfo-2 moves from index 2 to 1. Its record must
    // find it at the new index, which an index stored at attach time would miss.
    carriers.removeObject(findCarrier(carriers, "lfo-1"));
    EXPECT_EQ(fxCount(slotTrack), 2);
    EXPECT_TRUE(findCarrier(carriers, "macro-1")->resolve().found);
    EXPECT_EQ(findCarrier(carriers, "lfo-2")->resolve().fxIndex, 1);

    // With keepFx set, clearing the list drops the records only, and the two remaining effects
    // stay on the track.
    for (auto* c : carriers)
        c->keepFx = true;
    carriers.clear();
    EXPECT_EQ(fxCount(slotTrack), 2);
    EXPECT_EQ(sim.console(), "");
}
