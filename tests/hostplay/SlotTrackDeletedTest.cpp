// The slot track deleted in REAPER: once the slot's track is made anew (the
// page's refresh), every node of the slot has its carrier on it again, made
// as a new node's is, from the node's settings: the macro's value and
// learned controller, the LFO's rate and trigger notes. The macro drives
// its knob again, by typed values and by its controller.

#include "PlayInHostFixture.h"

namespace host_play
{
namespace
{
class SlotTrackDeleted : public PlayInHost
{
protected:
    void SetUp() override
    {
        PlayInHost::SetUp();
        const auto node = firstMacro();
        ASSERT_NE(node, nullptr);
        macro = node->getStringAttribute("id");
        lfo = host->lfoId();
        ASSERT_TRUE(lfo.isNotEmpty());
    }

    // The macro typed to `text`, then the cutoff its link drives.
    double cutoffAfterTyping(const char* text)
    {
        send("KNOB_VALUE_TEXT_INPUT",
             object({{"parentId", macro}, {"nodeType", "macro"}, {"rawText", text}}));
        run(5);
        return parameter("Pad", 0, 0);
    }

    double cutoffAfterController(int value)
    {
        host->command("cc 20 " + std::to_string(value), "cc ");
        run(5);
        return parameter("Pad", 0, 0);
    }

    // The LFO carrier's lowest trigger note.
    static constexpr int noteLowSlider = 7;
    juce::String macro, lfo;
};
} // namespace

TEST_F(SlotTrackDeleted, TheNewSlotTrackGetsEveryCarrierBackAndTheMacroDrivesAgain)
{
    send("MACRO_MIDI_LEARN", object({{"macroId", macro}}));
    run(2);
    ASSERT_TRUE(host->command("cc 20 64", "cc ").has_value());
    run(5);
    // The LFO's lowest trigger note, set as the page sets it.
    const int lfoFxBefore = carrierFx("LFO 1");
    ASSERT_GE(lfoFxBefore, 0);
    const double scriptsNoteLow = parameter("Slot1", lfoFxBefore, noteLowSlider);
    send("LFO_PROP_CHANGED",
         object({{"nodeId", lfo}, {"prop", "triggerMidiNoteLow"}, {"val", 40}}));
    run(3);
    const double noteLow = parameter("Slot1", lfoFxBefore, noteLowSlider);
    ASSERT_NE(noteLow, scriptsNoteLow);
    const double lfoRate = parameter("Slot1", lfoFxBefore, 0);
    const double atTypedValue = cutoffAfterTyping("0.6");
    const double atOtherValue = cutoffAfterTyping("0.1");
    ASSERT_NE(atTypedValue, atOtherValue);
    const double atLowController = cutoffAfterController(30);
    const double atController = cutoffAfterController(100);
    ASSERT_NE(atLowController, atController);

    ASSERT_TRUE(host->command("delete-track Slot1", "deleted track").has_value());
    run(5);
    send("REFRESH");
    run(10);

    const auto tracks = trackListing();
    ASSERT_GE(tracks.size(), 2u);
    EXPECT_EQ(tracks[1].name, "Slot1");
    auto carriers = tracks[1].effects;
    std::sort(carriers.begin(), carriers.end());
    EXPECT_EQ(carriers, (std::vector<std::string>{"JS: Quorvel LFO 1", "JS: Quorvel Macro 1"}));
    const int macroFx = tracks[1].effects[0] == "JS: Quorvel Macro 1" ? 0 : 1;
    const int lfoFx = 1 - macroFx;
    EXPECT_NEAR(parameter("Slot1", lfoFx, noteLowSlider), noteLow, 1e-6) << "trigger note";
    EXPECT_NEAR(parameter("Slot1", lfoFx, 0), lfoRate, 1e-6) << "rate";

    // The carrier holds the macro's value (the controller's last) and its
    // learned controller.
    EXPECT_NEAR(macroValue(macro), 100.0 / 127.0, 1e-6);
    EXPECT_NEAR(parameter("Slot1", macroFx, 0), 100.0 / 127.0, 1e-6);
    EXPECT_NEAR(parameter("Slot1", macroFx, 1), (20.0 + 1.0) / 129.0, 1e-6) << "MIDI CC";
    EXPECT_NEAR(parameter("Slot1", macroFx, 2), 1.0 / 16.0, 1e-6) << "MIDI channel";

    EXPECT_NEAR(cutoffAfterTyping("0.6"), atTypedValue, 1e-6);
    EXPECT_NEAR(cutoffAfterTyping("0.1"), atOtherValue, 1e-6);
    EXPECT_NEAR(cutoffAfterController(30), atLowController, 1e-6);
    EXPECT_NEAR(macroValue(macro), 30.0 / 127.0, 1e-6);
    EXPECT_NEAR(cutoffAfterController(100), atController, 1e-6);
}
} // namespace host_play
