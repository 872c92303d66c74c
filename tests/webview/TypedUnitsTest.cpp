// Values typed into knobs on an effect whose displays switch units, group
// digits and write the Unicode minus, as real plug-ins' do: what the
// parameter shows afterwards, the range a knob made on each display stores,
// and a typed value while the knob's effect has moved on its track.

#include "support/PageEventProject.h"

#include "extension/tree/KnobValueRange.h"
#include "foundation/host/GuidText.h"
#include "foundation/shared/Identifiers.h"
#include "modulation/graph/KnobTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
constexpr double any = std::numeric_limits<double>::quiet_NaN();

// "Tone" below "Synth" and "Bus": the tone effect (frequency, centre,
// release, level) as FX 0 and a gain (gain, pan) as FX 1, with a knob on
// each parameter made as the canvas makes one: its range probed.
class TypedUnits : public PageEventProject
{
protected:
    TypedUnits()
    {
        addSynthAndBus();
        tone = sim.addTrack("Tone");
        addFx(tone, "SimTone");
        addFx(tone, gainFx.toStdString());
        const std::pair<const char*, std::pair<int, int>> made[] = {
            {"frequency", {0, 0}}, {"centre", {0, 1}}, {"release", {0, 2}},
            {"level", {0, 3}},     {"gain", {1, 0}},   {"pan", {1, 1}}};
        for (const auto& [id, where] : made)
        {
            auto knob = addKnob(id, where.first, where.second, indexOf(tone));
            keepKnobTargetIdentity(knob, trackGuidHex(tone), trackFxGuidHex(tone, where.first));
            ReaperApi::TrackFX_SetParamNormalized(tone, where.first, where.second, 0.125);
            writeKnobValueRange(knob);
        }
        undoManager.clearUndoHistory();
    }

    juce::ValueTree knob(const juce::String& id) const
    {
        return page.root.getChildWithName(IDs::Params).getChildWithProperty(IDs::id, id);
    }
    std::string shown(const juce::String& id) const
    {
        const auto k = knob(id);
        char text[256] = {};
        ReaperApi::TrackFX_GetFormattedParamValue(tone, k[IDs::FX], k[IDs::Param], text,
                                                  sizeof(text));
        return text;
    }
    double parameter(const juce::String& id) const
    {
        const auto k = knob(id);
        return ReaperApi::TrackFX_GetParamNormalized(tone, k[IDs::FX], k[IDs::Param]);
    }

    MediaTrack* tone = nullptr;
};
} // namespace

// The range a knob made on each display stores is in the display's one unit
// (hertz, seconds), its thousands groups and Unicode minus read.
TEST_F(TypedUnits, AKnobStoresItsRangeInTheDisplaysUnit)
{
    const struct
    {
        const char* id;
        double min, max;
    } cases[] = {
        {"frequency", 20.0, 20000.0}, {"centre", 20.0, 20000.0}, {"release", 0.0001, 10.0},
        {"level", -48.0, 12.0},       {"gain", -60.0, 12.0},     {"pan", -100.0, 100.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_NEAR((double)knob(c.id)[IDs::UserMin], c.min, 1e-9);
        EXPECT_NEAR((double)knob(c.id)[IDs::UserMax], c.max, 1e-9);
    }
}

// What a typed text sets: the parameter's own text afterwards (and its
// value, where it matters: the middle of the display step), or, for a text
// whose letters the display does not use, nothing at all, with the console
// saying why.
TEST_F(TypedUnits, ATypedTextIsReadAsTheDisplayReads)
{
    const char* const noNumber = nullptr;
    // As long as a page message takes: refused, and said, at once.
    const std::string longText = "1" + std::string(2'000'000, 'x');
    const struct
    {
        const char* id;
        const char* typed;
        const char* shown; // noNumber: the parameter stays as it was
        double value;
    } cases[] = {
        {"frequency", "440", "440 Hz", any},
        {"frequency", "2k", "2.00 kHz", any},
        {"frequency", "2 kHz", "2.00 kHz", any},
        {"frequency", "1000", "1.00 kHz", any},
        {"frequency", "1e9", "20.0 kHz", 1.0},
        {"frequency", "2 s", noNumber, any},
        {"centre", "1050", "1,050 Hz", any},
        {"centre", "12k", "12,000 Hz", any},
        {"centre", "12,000", "12,000 Hz", any}, // grouped, as the display groups
        {"centre", "1,500", "1,500 Hz", any},
        {"centre", "2,000 Hz", "2,000 Hz", any},
        {"centre", "1,5k", "1,500 Hz", any},
        {"release", "250", "250 ms", any},
        {"release", "1.5 s", "1.50 s", any},
        {"release", "0.5s", "500 ms", any},
        {"release", "2 Hz", noNumber, any},
        {"release", "250%", "250 ms", any},
        {"release", longText.c_str(), noNumber, any},
        {"level", "-6", "\u22126.0 dB", 0.7}, // the middle of "-6.0 dB"
        {"level", "\u22126", "\u22126.0 dB", 0.7},
        {"level", "6%", "6.0 dB", 0.9},
        {"level", "6R", noNumber, any},
        {"gain", "6R", noNumber, any},
        {"pan", "50L", "-50", 0.25},
        {"pan", "R 50", "50", 0.75},
        {"pan", "C", "0", any},
        {"pan", "50 Hz", noNumber, any},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.id) + " typed " + std::string(c.typed).substr(0, 20));
        const auto before = shown(c.id);
        const double baseBefore = knob(c.id)[IDs::BaseValue];
        const auto consoleBefore = sim.console().size();
        type(c.id, juce::String::fromUTF8(c.typed));
        if (c.shown == noNumber)
        {
            EXPECT_EQ(shown(c.id), before);
            EXPECT_EQ((double)knob(c.id)[IDs::BaseValue], baseBefore);
            EXPECT_NE(sim.console().find("holds no number", consoleBefore), std::string::npos);
            continue;
        }
        EXPECT_EQ(shown(c.id), c.shown);
        EXPECT_EQ((double)knob(c.id)[IDs::BaseValue], parameter(c.id));
        if (!std::isnan(c.value))
        {
            EXPECT_NEAR(parameter(c.id), c.value, 1e-6);
        }
    }
    EXPECT_TRUE(undoManager.canUndo());
}

// After the track's effects were reordered, and before the knob's target
// is found again, the effect at the knob's index is another: a typed value
// changes nothing there nor anywhere, and the console says so. Found again,
// the knob takes it.
TEST_F(TypedUnits, ATypedValueReachesOnlyTheKnobsOwnEffect)
{
    auto frequency = knob("frequency");
    ASSERT_TRUE(sim.moveFx(tone, 0, 1)); // the gain is FX 0 now
    const double gainBefore = ReaperApi::TrackFX_GetParamNormalized(tone, 0, 0);
    const double frequencyBefore = ReaperApi::TrackFX_GetParamNormalized(tone, 1, 0);
    const auto consoleBefore = sim.console().size();

    type("frequency", "2k");
    EXPECT_EQ(ReaperApi::TrackFX_GetParamNormalized(tone, 0, 0), gainBefore);
    EXPECT_EQ(ReaperApi::TrackFX_GetParamNormalized(tone, 1, 0), frequencyBefore);
    EXPECT_DOUBLE_EQ((double)frequency[IDs::BaseValue], 0.125);
    EXPECT_FALSE(undoManager.canUndo());
    const auto said = sim.console().substr(consoleBefore);
    EXPECT_NE(said.find("has moved"), std::string::npos) << said;

    ASSERT_EQ(resolveKnobTarget(frequency), KnobTargetIdentity::found);
    EXPECT_EQ((int)frequency[IDs::FX], 1);
    type("frequency", "2k");
    EXPECT_EQ(shown("frequency"), "2.00 kHz");
    EXPECT_EQ(ReaperApi::TrackFX_GetParamNormalized(tone, 0, 0), gainBefore);
}
