// Display texts of destination values: REAPER's own for effect parameters,
// dB for volumes, C/L/R for pans.

#include "GraphFixture.h"

#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"

#include <cmath>
#include <limits>

// Formats a value through the knob's binding in the built graph. The "<no binding>" text makes a
// knob that got no binding fail visibly, where an empty text could pass for a real answer.
class FormatValue : public GraphFixture
{
protected:
    juce::String text(const juce::ValueTree& knob, double value)
    {
        auto* binding = bindingOf(knob);
        return binding != nullptr ? binding->formatValue(value) : "<no binding>";
    }
};

TEST_F(FormatValue, VolumesAndPansReadAsTheMixerShowsThem)
{
    // With -1 as the effect, the last argument picks the mixer value: 2 volume, 3 pan, 4 send
    // volume, 5 send pan.
    const auto volume = addKnob(1, -1, 2);
    const auto sendVolume = addKnob(2, -1, 4);
    const auto pan = addKnob(3, -1, 3);
    const auto sendPan = addKnob(4, -1, 5);
    ASSERT_TRUE(rebuild());

    // The texts fit 40 * log10(2 * value): 0.25 gives about -12.04, shown as -12.0. Zero has no
    // logarithm and reads as -100.0.
    const std::pair<double, const char*> volumes[] = {
        {0.5, "0.0 dB"}, {0.25, "-12.0 dB"}, {1.0, "12.0 dB"}, {0.0, "-100.0 dB"}};
    for (const auto& [value, expected] : volumes)
    {
        EXPECT_EQ(text(volume, value), expected) << value;
        EXPECT_EQ(text(sendVolume, value), expected) << value;
    }
    // The percentage is (value - 0.5) * 200 cut toward zero: 0.2501 gives -49.98, so "-49L". At
    // 0.4976 it is -0.48, near enough for "C", while 0.497 gives -0.6 and reads "0L". Values
    // beyond the range, such as 7.0, stop at the end.
    const std::pair<double, const char*> pans[] = {
        {0.5, "C"},       {0.75, "50R"}, {0.25, "-50L"}, {0.503, "0R"}, {0.497, "0L"},
        {0.2501, "-49L"}, {1.0, "100R"}, {0.0, "-100L"}, {0.4976, "C"}, {7.0, "100R"}};
    for (const auto& [value, expected] : pans)
    {
        EXPECT_EQ(text(pan, value), expected) << value;
        EXPECT_EQ(text(sendPan, value), expected) << value;
    }
    EXPECT_EQ(text(pan, std::numeric_limits<double>::quiet_NaN()), "");
    EXPECT_EQ(text(volume, std::numeric_limits<double>::infinity()), "");
}

TEST_F(FormatValue, AnEffectParameterReadsAsItsEffectFormatsItWhileTheEffectIsStillTheSame)
{
    const auto resonance = addKnob(1, 0, 1);
    const auto outOfRange = addKnob(2, 0, 99);
    MediaItem* item = sim.addItem(synthTrack);
    sim.addTakeFx(sim.addTake(item, "Take"), "VST3: SimGain");
    auto onTake = addKnob(3, 0, 0);
    onTake.setProperty(IDs::Item, 0, nullptr);
    onTake.setProperty(IDs::Take, 0, nullptr);
    auto missingTake = addKnob(4, 0, 0);
    missingTake.setProperty(IDs::Item, 3, nullptr);
    missingTake.setProperty(IDs::Take, 0, nullptr);
    ASSERT_TRUE(rebuild());

    EXPECT_EQ(text(resonance, 0.5), "0.50");
    EXPECT_EQ(text(outOfRange, 0.5), "");
    EXPECT_EQ(text(onTake, 0.5), "-24.0 dB");
    EXPECT_EQ(text(missingTake, 0.5), "");

    // Another effect now stands at the index: its text would be wrong.
    ReaperApi::TrackFX_AddByName(synthTrack, "VST3: SimGain", false, -1000);
    // Position -1000 put the new effect first, so the old one moved to index 1 and is deleted
    // here. No rebuild follows: the binding made for the old effect has to notice the change
    // itself.
    ReaperApi::TrackFX_Delete(synthTrack, 1);
    EXPECT_EQ(text(resonance, 0.5), "");
}
