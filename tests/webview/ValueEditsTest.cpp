// Value edits from the page: typed values through the knob's units into the
// simulated REAPER and the tree, drags as undo steps, the carriers' touch
// and REAPER's end of parameter edit, labels, and the values the page asks
// for.

#include "support/PageEventProject.h"

#include "extension/instance/Extension.h"
#include "modulation/graph/ModulationNode.h"
#include "modulation/graph/ModulationNodeBinding.h"
#include "foundation/shared/Identifiers.h"
#include "support/RecordingWebView.h"
#include "support/VarObject.h"
#include "handlers/events/ValueEditEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
using test_support::object;

// REAPER's end of parameter edit as the handlers call it: (track, fx, param).
struct EndedEdit
{
    MediaTrack* track;
    int fx;
    int param;
};
std::vector<EndedEdit> endedEdits;

bool recordEndParamEdit(MediaTrack* track, int fx, int param)
{
    endedEdits.push_back({track, fx, param});
    return true;
}

// REAPER's answer for an effect that formats no hypothetical value.
bool noTrackFxText(MediaTrack*, int, int, double, char*, int)
{
    return false;
}
bool noTakeFxText(MediaItem_Take*, int, int, double, char*, int)
{
    return false;
}

// Every end of parameter edit is recorded in endedEdits.
class ValueEdits : public PageEventProject
{
protected:
    ValueEdits()
    {
        replaceEntry(reaper_api::index::TrackFX_EndParamEdit,
                     reinterpret_cast<void*>(&recordEndParamEdit));
        endedEdits.clear();
        addSynthAndBus();
    }

    // The effects give no display text for a hypothetical value, as those
    // without REAPER's extension for it do.
    void withoutDisplayTexts()
    {
        replaceEntry(reaper_api::index::TrackFX_FormatParamValueNormalized,
                     reinterpret_cast<void*>(&noTrackFxText));
        replaceEntry(reaper_api::index::TakeFX_FormatParamValueNormalized,
                     reinterpret_cast<void*>(&noTakeFxText));
    }
};

struct TypedCase
{
    const char* text;
    double normalised; // the knob's "BaseValue" afterwards
    double reaper;     // what REAPER holds afterwards (gain, pan or normalised)
};

void expectTyped(const TypedCase& c, const juce::ValueTree& knob, double reaperValue)
{
    SCOPED_TRACE(c.text);
    EXPECT_NEAR(static_cast<double>(knob[IDs::BaseValue]), c.normalised, 1e-6);
    EXPECT_NEAR(reaperValue, c.reaper, 1e-6);
}
} // namespace

TEST_F(ValueEdits, TypedVolumesInDecibelsReachTrackAndSend)
{
    auto trackVolume = addKnob("knob-vol", -1, 2);
    auto sendVolume = addKnob("knob-sendvol", -1, 4);
    sendVolume.setProperty(IDs::Sendidx, 0, nullptr);
    const TypedCase cases[] = {
        {"0", 0.5, 1.0},            // 0 dB is gain 1, sqrt(1 / 4)
        {"+20", 1.0, 4.0},          // gain 10 clamps to the range's end
        {"-inf", 0.0, 0.0},         // silence
        {"inf", 1.0, 4.0},          //
        {"2e4294967296", 1.0, 4.0}, // beyond the double range reads as inf
        {"-1e99999999999 dB", 0.0, 0.0},
        {" -6.0206dB", 0.3535534, 0.5}, // half the gain; blanks and units ignored
    };
    for (const auto& c : cases)
    {
        type("knob-vol", c.text);
        expectTyped(c, trackVolume, volume(synth));
        type("knob-sendvol", c.text);
        expectTyped(c, sendVolume, sendInfo("D_VOL"));
    }
}

TEST_F(ValueEdits, TypedPansInPercentReachTrackAndSend)
{
    auto trackPan = addKnob("knob-pan", -1, 3);
    auto sendPan = addKnob("knob-sendpan", -1, 5);
    sendPan.setProperty(IDs::Sendidx, 0, nullptr);
    const TypedCase cases[] = {
        {"-150", 0.0, -1.0}, {"50", 0.75, 0.5},
        {"200", 1.0, 1.0},   {"-100", 0.0, -1.0},
        {"-inf", 0.0, -1.0}, {"1e-99999999999", 0.5, 0.0}, // too small for a double: 0
    };
    for (const auto& c : cases)
    {
        type("knob-pan", c.text);
        expectTyped(c, trackPan, pan(synth));
        type("knob-sendpan", c.text);
        expectTyped(c, sendPan, sendInfo("D_PAN"));
    }
}

// Where REAPER gives no display text, the typed number is taken over the
// knob's user range.
TEST_F(ValueEdits, TypedFxValuesMapTheUserRangeOntoTrackAndTakeParameters)
{
    withoutDisplayTexts();
    auto trackFx = addKnob("knob-fx", 0, 0);
    auto takeFx = addKnob("knob-take", 0, 0);
    takeFx.setProperty(IDs::Item, 0, nullptr);
    takeFx.setProperty(IDs::Take, 0, nullptr);
    for (auto knob : {trackFx, takeFx})
    {
        knob.setProperty(IDs::UserMin, 20.0, nullptr);
        knob.setProperty(IDs::UserMax, 20000.0, nullptr);
    }
    const TypedCase cases[] = {
        {"10", 0.0, 0.0},     {"20000", 1.0, 1.0},
        {"10010", 0.5, 0.5},  {"10010,5", 0.500025025, 0.500025025},
        {"1e9", 1.0, 1.0},    {"-inf", 0.0, 0.0},
        {"5015", 0.25, 0.25},
    };
    for (const auto& c : cases)
    {
        type("knob-fx", c.text);
        expectTyped(c, trackFx, ReaperApi::TrackFX_GetParamNormalized(synth, 0, 0));
        type("knob-take", c.text);
        expectTyped(c, takeFx, ReaperApi::TakeFX_GetParamNormalized(take, 0, 0));
    }

    // Without a user range the text is the normalised value.
    auto plain = addKnob("knob-plain", 0, 1);
    type("knob-plain", "0.25");
    EXPECT_NEAR(static_cast<double>(plain[IDs::BaseValue]), 0.25, 1e-9);
    EXPECT_NEAR(ReaperApi::TrackFX_GetParamNormalized(synth, 0, 1), 0.25, 1e-6);
    // Each typed value that changed the base is a step of its own.
    EXPECT_EQ(page.undoManager->getUndoDescriptions().size(), 2 * 7 + 1);
    page.undoManager->undo();
    EXPECT_DOUBLE_EQ(static_cast<double>(plain[IDs::BaseValue]), 0.125);
}

// An effect's parameter holds a typed value as a float; the knob's base is
// that float, not the double it came from, which here lies right on the
// drive's display rounding (0.25 dB at one decimal) and whose saved text
// reads back on the other side of it.
TEST_F(ValueEdits, ATypedFxValueIsKeptAsTheFloatTheParameterHolds)
{
    withoutDisplayTexts();
    auto trackFx = addKnob("knob-drive", 0, 2);
    auto takeFx = addKnob("knob-take-drive", 0, 2);
    takeFx.setProperty(IDs::Item, 0, nullptr);
    takeFx.setProperty(IDs::Take, 0, nullptr);
    for (auto knob : {trackFx, takeFx})
        knob.setProperty(IDs::UserMax, 24.0, nullptr);
    type("knob-drive", "0.25");
    type("knob-take-drive", "0.25");

    const auto shown = [this](double value)
    {
        char text[64] = {};
        ReaperApi::TrackFX_FormatParamValueNormalized(synth, 0, 2, value, text, sizeof(text));
        return std::string(text);
    };
    const double single = static_cast<float>(0.25 / 24.0);
    EXPECT_EQ(ReaperApi::TrackFX_GetParamNormalized(synth, 0, 2), single);
    EXPECT_EQ(ReaperApi::TakeFX_GetParamNormalized(take, 0, 2), single);
    for (const auto& knob : {trackFx, takeFx})
    {
        const double base = knob[IDs::BaseValue];
        EXPECT_EQ(base, single);
        // As a reopened project reads it back from its saved text.
        const auto saved = knob[IDs::BaseValue].toString().getDoubleValue();
        EXPECT_EQ(shown(saved), shown(base));
    }
}

TEST_F(ValueEdits, TypedTextsThatChangeNothing)
{
    auto volumeKnob = addKnob("knob-vol", -1, 2);
    auto fxKnob = addKnob("knob-fx", 0, 0);
    ReaperApi::TrackFX_SetParamNormalized(synth, 0, 0, 0.3);
    const double volumeBefore = volume(synth);

    // Not a number, in any case: nothing moves and nothing non-finite lands.
    for (const auto* text : {"nan", "NaN", "-NAN"})
    {
        type("knob-vol", text);
        type("knob-fx", text);
        type("macro-1", text, "macro");
    }
    EXPECT_DOUBLE_EQ(static_cast<double>(volumeKnob[IDs::BaseValue]), 0.125);
    EXPECT_DOUBLE_EQ(static_cast<double>(fxKnob[IDs::BaseValue]), 0.125);
    EXPECT_DOUBLE_EQ(static_cast<double>(macro[IDs::Value]), 0.5);
    EXPECT_DOUBLE_EQ(volume(synth), volumeBefore);
    EXPECT_NEAR(ReaperApi::TrackFX_GetParamNormalized(synth, 0, 0), 0.3, 1e-6);

    // Without a display text, a user range narrower than 0.0001 ignores
    // typed values.
    withoutDisplayTexts();
    fxKnob.setProperty(IDs::UserMin, 5.0, nullptr);
    fxKnob.setProperty(IDs::UserMax, 5.00005, nullptr);
    type("knob-fx", "5");
    EXPECT_DOUBLE_EQ(static_cast<double>(fxKnob[IDs::BaseValue]), 0.125);

    // A track-level knob whose track is gone, or whose kind is not 2..5.
    auto gone = addKnob("knob-gone", -1, 2, 9);
    auto oddKind = addKnob("knob-odd", -1, 7);
    type("knob-gone", "0");
    type("knob-odd", "0");
    EXPECT_DOUBLE_EQ(static_cast<double>(gone[IDs::BaseValue]), 0.125);
    EXPECT_DOUBLE_EQ(static_cast<double>(oddKind[IDs::BaseValue]), 0.125);
    EXPECT_DOUBLE_EQ(volume(synth), volumeBefore);

    // An FX knob whose track is gone still takes the value in the tree.
    auto goneFx = addKnob("knob-gone-fx", 0, 0, 9);
    type("knob-gone-fx", "0.75");
    EXPECT_DOUBLE_EQ(static_cast<double>(goneFx[IDs::BaseValue]), 0.75);
}

// The knobs a user types into, on every kind of display: the filter's
// cutoff (logarithmic, in Hz) with the range a new knob is probed for and
// without one (as older states and the demo have it), its mix (linear, in
// %), its bypass ("Off" and "On"), the take's gain (in dB) and pan (whole
// numbers), the track's volume and pan.
class TypedIntoDisplays : public ValueEdits
{
protected:
    TypedIntoDisplays()
    {
        addKnob("cutoff", 0, 0).setProperty(IDs::UserMin, 20.0, nullptr);
        knob("cutoff").setProperty(IDs::UserMax, 20000.0, nullptr);
        addKnob("cutoff-plain", 0, 0);
        addKnob("mix", 0, 3);
        addKnob("bypass", 0, 4);
        for (const auto* id : {"take-gain", "take-pan"})
        {
            auto onTake = addKnob(id, 0, juce::String(id) == "take-gain" ? 0 : 1);
            onTake.setProperty(IDs::Item, 0, nullptr);
            onTake.setProperty(IDs::Take, 0, nullptr);
        }
        knob("take-gain").setProperty(IDs::UserMin, -60.0, nullptr);
        knob("take-gain").setProperty(IDs::UserMax, 12.0, nullptr);
        addKnob("volume", -1, 2);
        addKnob("pan", -1, 3);
    }

    juce::ValueTree knob(const juce::String& id) const
    {
        return page.root.getChildWithName(IDs::Params).getChildWithProperty(IDs::id, id);
    }

    // The text the knob's value field shows: its base's display text.
    std::string fieldText(const juce::String& id) const
    {
        const auto k = knob(id);
        const double base = k[IDs::BaseValue];
        char text[256] = {};
        if ((int)k[IDs::FX] == -1)
            return ((int)k[IDs::Param] == 2 ? volumeText(base) : panText(base)).toStdString();
        if (k.hasProperty(IDs::Item))
            ReaperApi::TakeFX_FormatParamValueNormalized(take, 0, k[IDs::Param], base, text,
                                                         sizeof(text));
        else
            ReaperApi::TrackFX_FormatParamValueNormalized(synth, 0, k[IDs::Param], base, text,
                                                          sizeof(text));
        return text;
    }

    // The parameter as REAPER holds it, normalised, and its text there.
    double parameter(const juce::String& id) const
    {
        const auto k = knob(id);
        if ((int)k[IDs::FX] == -1)
            return (int)k[IDs::Param] == 2 ? volumeRange.convertTo0to1(volume(synth))
                                           : (pan(synth) + 1.0) / 2.0;
        return k.hasProperty(IDs::Item)
                   ? ReaperApi::TakeFX_GetParamNormalized(take, 0, k[IDs::Param])
                   : ReaperApi::TrackFX_GetParamNormalized(synth, 0, k[IDs::Param]);
    }
    std::string parameterText(const juce::String& id) const
    {
        const auto k = knob(id);
        char text[256] = {};
        if ((int)k[IDs::FX] == -1)
            return ((int)k[IDs::Param] == 2 ? volumeText(parameter(id)) : panText(parameter(id)))
                .toStdString();
        if (k.hasProperty(IDs::Item))
            ReaperApi::TakeFX_GetFormattedParamValue(take, 0, k[IDs::Param], text, sizeof(text));
        else
            ReaperApi::TrackFX_GetFormattedParamValue(synth, 0, k[IDs::Param], text, sizeof(text));
        return text;
    }
};

// What is typed is what the knob's value field and the parameter show
// afterwards: a display that reads as a number rising (or falling) over the
// parameter is searched for the typed number, out-of-range numbers landing
// on its ends and a number between two texts on the nearer (of two as near,
// the lower value); a display that holds no number takes the typed number
// over the user range, volumes and pans their own units.
TEST_F(TypedIntoDisplays, ATypedNumberIsWhatTheKnobShows)
{
    const struct
    {
        const char* knob;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"cutoff", "1000", "1000.0 Hz"},
        {"cutoff", "440,5", "440.5 Hz"},
        {"cutoff", "19999.97", "20000.0 Hz"},
        {"cutoff", "5", "20.0 Hz"},
        {"cutoff", "1e9", "20000.0 Hz"},
        {"cutoff", "-inf", "20.0 Hz"},
        {"cutoff-plain", "1000", "1000.0 Hz"},
        {"cutoff-plain", "2500 Hz", "2500.0 Hz"},
        {"mix", "50", "50.0 %"},
        {"mix", "33.33", "33.3 %"},
        {"mix", "1,000", "1.0 %"}, // a comma before three digits is still a point
        {"mix", "150", "100.0 %"},
        {"take-gain", "-6", "-6.0 dB"},
        {"take-gain", "-0.04", "-0.0 dB"},
        {"take-gain", "0", "0.0 dB"},
        {"take-gain", "12.5", "12.0 dB"},
        {"take-pan", "10.5", "10"}, // as near to 10 as to 11: the lower
        {"take-pan", "-10.5", "-11"},
        {"take-pan", "0", "0"},
        {"bypass", "1", "On"},
        {"bypass", "0", "Off"},
        {"bypass", "0.7", "On"},
        {"volume", "-6", "-6.0 dB"},
        {"volume", "-6,5", "-6.5 dB"},
        {"volume", "+20", "12.0 dB"},
        {"volume", "-inf", "-100.0 dB"},
        {"pan", "50", "50R"},
        {"pan", "-50.5", "-50L"},
        {"pan", "C", "C"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.knob) + " typed " + c.typed);
        type(c.knob, c.typed);
        EXPECT_EQ(fieldText(c.knob), c.shown);
        EXPECT_EQ(parameterText(c.knob), c.shown);
    }
}

// The value field's text typed back unchanged (the user clicks into it and
// presses Enter) leaves the base and the parameter as they were, and makes
// no undo step, wherever the knob stands.
TEST_F(TypedIntoDisplays, AFieldsTextTypedBackChangesNothing)
{
    for (const auto* id :
         {"cutoff", "cutoff-plain", "mix", "bypass", "take-gain", "take-pan", "volume", "pan"})
        for (const double base : {0.0, 0.123, 0.37, 0.5, 0.777, 1.0})
        {
            SCOPED_TRACE(juce::String(id) + " at " + juce::String(base));
            auto k = knob(id);
            k.setProperty(IDs::BaseValue, base, nullptr);
            if ((int)k[IDs::FX] == -1)
            {
                if ((int)k[IDs::Param] == 2)
                    setInfo(synth, "D_VOL", volumeRange.convertFrom0to1(base));
                else
                    setInfo(synth, "D_PAN", 2.0 * base - 1.0);
            }
            else if (k.hasProperty(IDs::Item))
                ReaperApi::TakeFX_SetParamNormalized(take, 0, k[IDs::Param], base);
            else
                ReaperApi::TrackFX_SetParamNormalized(synth, 0, k[IDs::Param], base);
            undoManager.clearUndoHistory();
            const double held = parameter(id);

            type(id, fieldText(id));
            EXPECT_EQ((double)k[IDs::BaseValue], base);
            EXPECT_EQ(parameter(id), held);
            EXPECT_FALSE(undoManager.canUndo());
        }
}

namespace
{
// A stand-in display for the filter's cutoff, set by each case.
std::string (*stubDisplay)(double) = nullptr;

bool stubTrackFxText(MediaTrack*, int, int, double value, char* text, int size)
{
    std::snprintf(text, static_cast<size_t>(size), "%s", stubDisplay(value).c_str());
    return true;
}
} // namespace

// A display whose numbers fall as the value rises is searched as one that
// rises; one whose numbers rise and fall, or that holds a number only in
// part of the range, takes the typed number over the user range.
TEST_F(ValueEdits, DisplaysThatFallOrTurnAround)
{
    replaceEntry(reaper_api::index::TrackFX_FormatParamValueNormalized,
                 reinterpret_cast<void*>(&stubTrackFxText));
    auto k = addKnob("knob-stub", 0, 0);
    k.setProperty(IDs::UserMin, 0.0, nullptr);
    k.setProperty(IDs::UserMax, 100.0, nullptr);
    const struct
    {
        const char* what;
        std::string (*display)(double);
        const char* typed;
        double base;
    } cases[] = {
        {"falling", [](double v) { return std::to_string(std::lround(100.0 * (1.0 - v))); }, "25",
         0.75},
        {"rising and falling",
         [](double v) { return std::to_string(std::lround(100.0 * std::sin(3.14159 * v))); }, "25",
         0.25},
        {"a number at one end only",
         [](double v) { return v < 1.0 ? std::to_string(v) : std::string("max"); }, "60", 0.6},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        stubDisplay = c.display;
        k.setProperty(IDs::BaseValue, 0.125, nullptr);
        type("knob-stub", c.typed);
        EXPECT_NEAR((double)k[IDs::BaseValue], c.base, 1e-6);
    }
}

// A text that holds no number changes nothing and makes no undo step, for a
// macro or a knob of any kind, and REAPER's console says why, on one line.
TEST_F(ValueEdits, ATextWithoutANumberChangesNothingAndSaysSo)
{
    auto volumeKnob = addKnob("knob-vol", -1, 2);
    auto panKnob = addKnob("knob-pan", -1, 3);
    auto fxKnob = addKnob("knob-fx", 0, 0);
    ReaperApi::TrackFX_SetParamNormalized(synth, 0, 0, 0.3);
    const double volumeBefore = volume(synth), panBefore = pan(synth);
    const std::pair<const char*, const char*> nodes[] = {
        {"macro-1", "macro"}, {"knob-vol", "knob"}, {"knob-pan", "knob"}, {"knob-fx", "knob"}};
    for (const auto* text :
         {"abc", "", "   ", "dB", "-", "+.", ".e5", ",", "Hz 1000", "nan", "-NaN", "line\nbreak"})
        for (const auto& [id, nodeType] : nodes)
        {
            SCOPED_TRACE(juce::String(id) + " typed \"" + text + "\"");
            const auto consoleBefore = sim.console().size();
            type(id, text, nodeType);
            const auto said = sim.console().substr(consoleBefore);
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_EQ(said.rfind("[Quorvel] ", 0), 0u) << said;
            EXPECT_NE(said.find("holds no number"), std::string::npos) << said;
        }
    EXPECT_DOUBLE_EQ(static_cast<double>(macro[IDs::Value]), 0.5);
    for (const auto& k : {volumeKnob, panKnob, fxKnob})
        EXPECT_DOUBLE_EQ(static_cast<double>(k[IDs::BaseValue]), 0.125);
    EXPECT_DOUBLE_EQ(volume(synth), volumeBefore);
    EXPECT_DOUBLE_EQ(pan(synth), panBefore);
    EXPECT_NEAR(ReaperApi::TrackFX_GetParamNormalized(synth, 0, 0), 0.3, 1e-6);
    EXPECT_FALSE(undoManager.canUndo());
}

// A comma is the decimal point in a text without a point; in one with a
// point it ends the number, as any other character does.
TEST_F(ValueEdits, ACommaIsTheDecimalPointWhenTheTextHasNoPoint)
{
    const std::pair<const char*, double> cases[] = {
        {"0,5", 0.5},   {" ,25", 0.25}, {"75,5 %", 0.755}, {"1,000", 1.0},
        {"0,2.5", 0.0}, {"0.3,5", 0.3}, {"-0,5", 0.0},     {"1e-1,5", 0.1},
    };
    for (const auto& [text, value] : cases)
    {
        SCOPED_TRACE(text);
        type("macro-1", text, "macro");
        EXPECT_DOUBLE_EQ(static_cast<double>(macro[IDs::Value]), value);
    }
}

// A typed value is an unnamed step of its own, as a drag is, whatever was
// open before it: a named step, or a gesture-less value write's step; and
// the value write after it opens a step of its own.
TEST_F(ValueEdits, TypedMacroValuesClampAndAreEachAStepOfTheirOwn)
{
    send(page_events::onMacroLabelChanged, object({{"id", "macro-1"}, {"label", "Lead"}}));
    type("macro-1", "1.5", "macro");
    EXPECT_DOUBLE_EQ(static_cast<double>(macro[IDs::Value]), 1.0);
    const auto write = object({{"parentId", "macro-1"}, {"nodeType", "macro"}, {"val", 0.7}});
    send(page_events::onReactParamChanged, write);
    type("macro-1", "-3", "macro");
    EXPECT_DOUBLE_EQ(static_cast<double>(macro[IDs::Value]), 0.0);
    send(page_events::onReactParamChanged, write);
    type("macro-1", "0.7", "macro"); // the value it has: no step

    EXPECT_EQ(page.undoManager->getUndoDescriptions(),
              juce::StringArray({"", "", "", "", "Label Change"}));
    for (const double before : {0.0, 0.7, 1.0, 0.5})
    {
        page.undoManager->undo();
        EXPECT_DOUBLE_EQ(static_cast<double>(macro[IDs::Value]), before);
    }
    EXPECT_EQ(macro[IDs::Text].toString(), "Lead");
}

// A typed macro value is the user's own edit: the next pass hands it to
// the carrier's slider whatever the track's automation mode, as it does a
// value an undo gave back. A knob's typed value writes REAPER itself.
TEST_F(ValueEdits, ATypedMacroValueGoesToItsCarrierInEveryMode)
{
    auto& handedOn = page.extension->paramLinkManager.macroValuesBroughtBack;
    addKnob("knob-fx", 0, 0);
    type("knob-fx", "0.3");
    EXPECT_TRUE(handedOn.isEmpty());
    type("macro-gone", "0.3", "macro");
    EXPECT_TRUE(handedOn.isEmpty());
    type("macro-1", "0.3", "macro");
    EXPECT_EQ(handedOn, juce::StringArray("macro-1"));
}

TEST_F(ValueEdits, ADragIsOneUndoStepThatRestoresTheValue)
{
    auto knob = addKnob("knob-fx", 0, 0);
    page.undoManager->clearUndoHistory();
    const auto before = page.root.toXmlString();
    const auto grab = object({{"parentId", "knob-fx"}, {"nodeType", "knob"}});
    send(page_events::onParamEditStarted, grab);
    for (double v : {0.2, 0.3, 0.4})
        send(page_events::onReactParamChanged,
             object({{"parentId", "knob-fx"}, {"nodeType", "knob"}, {"val", v}}));
    send(page_events::onParamEditEnded, grab);

    EXPECT_DOUBLE_EQ(static_cast<double>(knob[IDs::BaseValue]), 0.4);
    ASSERT_EQ(page.undoManager->getUndoDescriptions().size(), 1);
    EXPECT_EQ(page.undoManager->getUndoDescription(), "");
    EXPECT_TRUE(page.startNewTransactionOnNextChange);
    ASSERT_EQ(endedEdits.size(), 1u);
    EXPECT_EQ(endedEdits[0].track, synth);

    page.undoManager->undo();
    EXPECT_EQ(page.root.toXmlString(), before);
    EXPECT_TRUE(page.refreshes.isEmpty());
}

TEST_F(ValueEdits, ReleasingAMacroEndsTheEditOfEveryKnobItDrives)
{
    auto cutoff = addKnob("knob-a", 0, 0);
    auto gain = addKnob("knob-b", 0, 1);
    addKnob("knob-master", 0, 0, -1);
    // One link to both knobs, and an unassigned one.
    for (const auto& type : {cutoff.getType(), gain.getType(), juce::Identifier("UnAssigned")})
        addNode(macro, type.toString(), "control-1");
    page.startNewTransactionOnNextChange = false;

    const auto release = object({{"parentId", "macro-1"}, {"nodeType", "macro"}});
    send(page_events::onParamEditEnded, release);
    ASSERT_EQ(endedEdits.size(), 2u);
    EXPECT_EQ(endedEdits[0].param, 0);
    EXPECT_EQ(endedEdits[1].param, 1);
    EXPECT_TRUE(page.startNewTransactionOnNextChange);

    // A knob on the master track ends nothing; a link node only ends the gesture.
    endedEdits.clear();
    send(page_events::onParamEditEnded,
         object({{"parentId", "knob-master"}, {"nodeType", "knob"}}));
    page.startNewTransactionOnNextChange = false;
    send(page_events::onParamEditEnded,
         object({{"parentId", "control-1"}, {"nodeType", "control"}}));
    EXPECT_TRUE(endedEdits.empty());
    EXPECT_TRUE(page.startNewTransactionOnNextChange);
}

TEST_F(ValueEdits, GrabAndReleaseTouchTheCarrierOfMacrosAndLfos)
{
    auto& carriers = page.extension->carriers;
    carriers.add(new ParamLinkJSFX("TRACK", "macro-1", "FX", {}, false));
    carriers.add(new ParamLinkJSFX("TRACK", "lfo-1", "FX", {}, true));
    for (const char* id : {"macro-1", "lfo-1"})
    {
        const char* nodeType = juce::String(id).startsWith("lfo") ? "lfo" : "macro";
        const auto payload = object({{"parentId", id}, {"nodeType", nodeType}});
        send(page_events::onParamEditStarted, payload);
        EXPECT_TRUE(findCarrier(carriers, id)->touched) << id;
        send(page_events::onParamEditEnded, payload);
        EXPECT_FALSE(findCarrier(carriers, id)->touched) << id;
    }
    // A knob's grab touches no carrier.
    send(page_events::onParamEditStarted, object({{"parentId", "macro-1"}, {"nodeType", "knob"}}));
    EXPECT_FALSE(findCarrier(carriers, "macro-1")->touched);
}

TEST_F(ValueEdits, LabelsAreOneNamedStepAndAMissingNodeLeavesNone)
{
    addKnob("knob-a", 0, 0);
    page.undoManager->clearUndoHistory();
    send(page_events::onKnobLabelChanged, object({{"id", "knob-a"}, {"label", "Cutoff"}}));
    send(page_events::onMacroLabelChanged, object({{"id", "macro-9"}, {"label", "Lost"}}));
    send(page_events::onKnobLabelChanged, object({{"id", "macro-1"}, {"label", "Wrong group"}}));
    EXPECT_EQ(page.undoManager->getUndoDescriptions(), juce::StringArray{"Label Change"});
    EXPECT_EQ(page.root.getChildWithName(IDs::Params).getChild(0)[IDs::Text].toString(), "Cutoff");
    EXPECT_FALSE(macro.hasProperty(IDs::Text));
    EXPECT_TRUE(page.refreshes.isEmpty());
}

TEST_F(ValueEdits, TargetValueQueuesTheModulationDepthOfLinkedNodesOnly)
{
    auto& manager = page.extension->paramLinkManager;
    auto addRuntime = [&](const juce::ValueTree& tree, int type, int links, double offset)
    {
        auto* node = manager.nodes.add(new ModulationNode());
        node->type = type;
        node->linkCount = links;
        node->offset = offset;
        auto* binding = manager.bindings.add(new ModulationNodeBinding());
        binding->tree = tree;
        binding->node = node;
    };
    auto linked = addKnob("knob-linked", 0, 0);
    auto unlinked = addKnob("knob-free", 0, 1);
    addRuntime(unlinked, ModulationNodeType::destination, 0, 0.3);
    addRuntime(linked, ModulationNodeType::destination, 1, 0.2);
    addRuntime(macro, ModulationNodeType::modulator, 1, 0.1);

    for (const char* id : {"knob-free", "knob-linked", "macro-1", "knob-none"})
        send(page_events::onRequestTargetValue, object({{"paramId", id}}));
    EXPECT_EQ(page.extension->pageUpdates.modDepths.size(), 1);
    EXPECT_DOUBLE_EQ(page.extension->pageUpdates.modDepths["knob-linked"], 0.2);
}

TEST_F(ValueEdits, LfoModValuesAnswerOneEncodedScriptPerDrivenProperty)
{
    const juce::String lfoId = "lfo-'1</script>";
    auto lfo = addNode(page.root.getChildWithName(IDs::Macros), "LFO1", lfoId);
    juce::ValueTree props{"Props"};
    lfo.appendChild(props, nullptr);
    auto& links = page.extension->paramLinkManager.propertyLinks;
    auto addLink = [&](const juce::Identifier& prop, double applied)
    {
        PropertyLink link;
        link.targetProps = props;
        link.prop = prop;
        link.lastApplied = applied;
        links.push_back(link);
    };
    addLink(IDs::freeRate, 0.25);
    addLink(IDs::morphValue, PropertyLink::applyAgain); // none applied yet
    addLink(juce::Identifier("envAttack"), 0.5);        // not asked for

    send(page_events::onRequestLfoModValues, object({{"nodeId", "lfo-2"}}));
    EXPECT_TRUE(page.scripts.isEmpty());
    send(page_events::onRequestLfoModValues, object({{"nodeId", lfoId}}));
    ASSERT_EQ(page.scripts.size(), 1);
    EXPECT_EQ(page.scripts[0], R"(window.handleLfoPropUpdate('{\"nodeId\":\"lfo-\'1<\/script>\",)"
                               R"(\"prop\":\"freeRate\",\"val\":0.250000}'))");
}
