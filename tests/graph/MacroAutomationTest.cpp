// An unlinked macro and its carrier's value slider: which side wins by the
// automation mode of the carrier's track, the latch that lasts until the
// transport stops, and a learned controller that moves all sides at once.

#include "TimerModulationFixture.h"

#include "modulation/carriers/ParamLinkJSFX.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"

namespace
{

constexpr double start = 0.25;   // the macro's value when built
constexpr double fromPage = 0.5; // the page's edit of the tree value
constexpr double fromReaper = 0.75;

enum class Change
{
    slider, // REAPER's automation or user moves the slider; the audio pass reports it
    page,   // the page writes the tree's value
    both
};

struct AutomationCase
{
    const char* name;
    int mode;
    bool touched; // a value gesture on the macro runs in the page
    Change change;
    double tree;   // the tree's value after the tick
    double slider; // the slider after the tick
    bool pushed;   // the page got the value
};

const AutomationCase automationCases[] = {
    {"trim/read: the slider wins", 0, false, Change::slider, fromReaper, fromReaper, true},
    {"read: the slider wins", 1, false, Change::slider, fromReaper, fromReaper, true},
    {"read: a page edit reaches the slider", 1, false, Change::page, fromPage, fromPage, true},
    {"read: REAPER's move wins over the page's gesture, as over a knob's", 1, true, Change::both,
     fromReaper, fromReaper, true},
    {"touch: the slider wins", 2, false, Change::slider, fromReaper, fromReaper, true},
    {"touch: an edit without a gesture stays off the slider", 2, false, Change::page, fromPage,
     start, false},
    {"touch: the page's gesture wins", 2, true, Change::both, fromPage, fromPage, false},
    {"write: the tree overwrites the slider", 3, false, Change::slider, start, start, false},
    {"write: a page edit reaches the slider", 3, false, Change::page, fromPage, fromPage, false},
    {"latch: the slider wins before a gesture", 4, false, Change::slider, fromReaper, fromReaper,
     true},
    {"latch: the page's gesture wins", 4, true, Change::both, fromPage, fromPage, false},
    {"latch preview: the slider wins before a gesture", 5, false, Change::slider, fromReaper,
     fromReaper, true},
    {"latch preview: the page's gesture wins", 5, true, Change::both, fromPage, fromPage, false},
};
} // namespace

class MacroAutomation : public TimerModulation
{
protected:
    juce::ValueTree builtMacro(bool learned = false)
    {
        auto macro = addMacro(1, start);
        if (learned)
            macro.setProperty(IDs::MidiCC, 20, nullptr);
        EXPECT_TRUE(rebuild());
        return macro;
    }

    ParamLinkJSFX& carrierOf(const juce::ValueTree& macro)
    {
        return *findCarrier(carriers, idOf(macro));
    }

    void setMode(int mode) { ReaperApi::SetTrackAutomationMode(slotTrack, mode); }
};

TEST_F(MacroAutomation, TheAutomationModeDecidesWhichSideWins)
{
    for (const auto& c : automationCases)
    {
        SCOPED_TRACE(c.name);
        auto macro = builtMacro();
        setMode(c.mode);
        sim.setPlayState(1);
        tick(); // settles the macro
        ASSERT_DOUBLE_EQ(macroSlider(macro), start);

        carrierOf(macro).touched = c.touched;
        if (c.change != Change::page)
            sliderMovedAndReported(macro, fromReaper);
        if (c.change != Change::slider)
            macro.setProperty(IDs::Value, fromPage, nullptr);
        tick();

        EXPECT_DOUBLE_EQ((double)macro[IDs::Value], c.tree);
        EXPECT_NEAR(macroSlider(macro), c.slider, 1e-6);
        const auto pushes = pushesFor(macro);
        ASSERT_EQ(pushes.size(), c.pushed ? 1u : 0u);
        if (c.pushed)
        {
            EXPECT_DOUBLE_EQ(pushes[0].value, c.tree);
            EXPECT_DOUBLE_EQ(pushes[0].modulated, -1.0);
        }

        removeNode(macro);
        ASSERT_TRUE(rebuild());
    }
}

// An undo or redo that gives a macro its value back: in every mode the
// slider takes the value at the next tick, also where an edit without a
// gesture stays off it; the edit after that follows the mode again.
TEST_F(MacroAutomation, AValueAnUndoGaveBackReachesTheSliderInEveryMode)
{
    for (const int mode : {1, 2, 4, 5})
    {
        SCOPED_TRACE("mode " + juce::String(mode));
        auto macro = builtMacro();
        setMode(mode);
        sim.setPlayState(1);
        tick();

        macro.setProperty(IDs::Value, fromPage, nullptr);
        graph.macroValuesBroughtBack.add(idOf(macro));
        tick();
        EXPECT_NEAR(macroSlider(macro), fromPage, 1e-6);
        EXPECT_DOUBLE_EQ((double)macro[IDs::Value], fromPage);
        ASSERT_EQ(pushesFor(macro).size(), 1u);
        EXPECT_TRUE(graph.macroValuesBroughtBack.isEmpty());

        macro.setProperty(IDs::Value, 0.375, nullptr);
        tick();
        EXPECT_NEAR(macroSlider(macro), mode == 1 ? 0.375 : fromPage, 1e-6);

        removeNode(macro);
        ASSERT_TRUE(rebuild());
    }
}

// A value given back while the slider is not where the node knows it (a
// carrier before it on the track went in the same tick's rebuild, and the
// scan has not found it again) stays owed: in latch mode, which leaves an
// edit without a gesture off the slider, it reaches the slider once the node
// finds the carrier again.
TEST_F(MacroAutomation, AValueAnUndoGaveBackWaitsForItsSliderOutOfReach)
{
    auto macro = builtMacro();
    setMode(4);
    sim.setPlayState(1);
    tick();
    auto& destination = nodeOf(macro)->destination;
    const int fx = destination.fxIndex;
    destination.fxIndex = fx + 1; // no effect there

    macro.setProperty(IDs::Value, fromPage, nullptr);
    graph.macroValuesBroughtBack.add(idOf(macro));
    tick();
    destination.fxIndex = fx;
    EXPECT_NEAR(macroSlider(macro), start, 1e-6);
    EXPECT_TRUE(graph.macroValuesBroughtBack.contains(idOf(macro)));

    tick();
    EXPECT_NEAR(macroSlider(macro), fromPage, 1e-6);
    EXPECT_DOUBLE_EQ((double)macro[IDs::Value], fromPage);
    EXPECT_TRUE(graph.macroValuesBroughtBack.isEmpty());
}

TEST_F(MacroAutomation, WriteModeWritesTheTreeValueOnEveryTick)
{
    auto macro = builtMacro();
    setMode(3);
    for (const double automation : {0.75, 0.125, 1.0})
    {
        moveMacroSlider(macro, automation);
        tick();
        EXPECT_NEAR(macroSlider(macro), start, 1e-6);
    }
    EXPECT_DOUBLE_EQ((double)macro[IDs::Value], start);
}

TEST_F(MacroAutomation, ALatchHoldsUntilTheTransportStopsOrPauses)
{
    for (const int halted : {0, 2})
    {
        SCOPED_TRACE("play state " + juce::String(halted));
        auto macro = builtMacro();
        setMode(4);
        sim.setPlayState(1);

        carrierOf(macro).touched = true;
        macro.setProperty(IDs::Value, fromPage, nullptr);
        tick();
        carrierOf(macro).touched = false;

        sliderMovedAndReported(macro, fromReaper);
        tick();
        EXPECT_NEAR(macroSlider(macro), fromPage, 1e-6) << "latched: the tree keeps writing";
        EXPECT_DOUBLE_EQ((double)macro[IDs::Value], fromPage);
        EXPECT_TRUE(pushesFor(macro).empty());

        sim.setPlayState(halted);
        sliderMovedAndReported(macro, 0.875);
        tick();
        EXPECT_DOUBLE_EQ((double)macro[IDs::Value], 0.875) << "the latch has ended";
        EXPECT_NEAR(macroSlider(macro), 0.875, 1e-6);

        removeNode(macro);
        ASSERT_TRUE(rebuild());
    }
}

// A macro whose carrier cannot be found reads: a page edit is sent to the
// page and written to the slider the node still knows.
TEST_F(MacroAutomation, AnUnresolvableCarrierFollowsTheReadRule)
{
    auto macro = builtMacro();
    setMode(2); // touch would keep the edit off the slider
    carrierOf(macro).fxGuid = "00000000000000000000000000000000";

    macro.setProperty(IDs::Value, fromPage, nullptr);
    tick();
    ASSERT_EQ(pushesFor(macro).size(), 1u);
    EXPECT_NEAR(macroSlider(macro), fromPage, 1e-6);
}

TEST_F(MacroAutomation, ALearnedControllerMovesTreePageAndSliderInOneTick)
{
    for (const int mode : {1, 2, 3, 4})
    {
        SCOPED_TRACE("mode " + juce::String(mode));
        auto macro = builtMacro(true);
        setMode(mode);
        tick();
        ASSERT_TRUE(nodeOf(macro)->midiLearned.get());

        const int fx = nodeOf(macro)->destination.fxIndex;
        ReaperApi::TrackFX_SetParamNormalized(slotTrack, fx, 3, 0.625); // the carrier's MIDI input
        audioPass();
        tick();

        EXPECT_DOUBLE_EQ((double)macro[IDs::Value], 0.625);
        ASSERT_EQ(pushesFor(macro).size(), 1u);
        EXPECT_DOUBLE_EQ(pushesFor(macro)[0].value, 0.625);
        EXPECT_NEAR(macroSlider(macro), 0.625, 1e-6);

        removeNode(macro);
        ASSERT_TRUE(rebuild());
    }
}

// Read mode end to end: the audio pass sees the learned macro's slider moved
// by automation and the tree follows; a controller-learned macro in touch
// mode also takes tree edits made elsewhere onto the slider.
TEST_F(MacroAutomation, AutomationOfALearnedMacroReachesTheTreeThroughTheAudioPass)
{
    auto macro = builtMacro(true);
    setMode(1);
    tick();
    audioPass(); // the first pass reports the MIDI input the rebuild set
    tick();

    moveMacroSlider(macro, fromReaper);
    audioPass();
    tick();
    EXPECT_DOUBLE_EQ((double)macro[IDs::Value], fromReaper);
    ASSERT_EQ(pushesFor(macro).size(), 1u);

    setMode(2);
    macro.setProperty(IDs::Value, fromPage, nullptr);
    tick();
    EXPECT_NEAR(macroSlider(macro), fromPage, 1e-6);
}

TEST_F(MacroAutomation, AMacroWithoutCarrierIsLeftAlone)
{
    auto macro = builtMacro();
    bindingOf(macro)->carrier = nullptr;
    macro.setProperty(IDs::Value, fromPage, nullptr);
    tick();
    EXPECT_TRUE(pushesFor(macro).empty());
    EXPECT_NEAR(macroSlider(macro), start, 1e-6);
}

// A macro that is neither linked nor learned: when REAPER's automation (or
// the user in REAPER) moves its slider, the audio pass reports it, and in
// every mode in which the slider wins the tree and the page follow.
TEST_F(MacroAutomation, AutomationOfAnUnlearnedMacroReachesTheTreeThroughTheAudioPass)
{
    for (const int mode : {0, 1, 2, 4, 5})
    {
        SCOPED_TRACE("mode " + juce::String(mode));
        auto macro = builtMacro();
        setMode(mode);
        sim.setPlayState(1);
        audioPass();
        tick();
        ASSERT_DOUBLE_EQ((double)macro[IDs::Value], start);

        moveMacroSlider(macro, fromReaper);
        audioPass();
        tick();

        EXPECT_DOUBLE_EQ((double)macro[IDs::Value], fromReaper);
        ASSERT_EQ(pushesFor(macro).size(), 1u);
        EXPECT_DOUBLE_EQ(pushesFor(macro)[0].value, fromReaper);
        EXPECT_NEAR(macroSlider(macro), fromReaper, 1e-6);

        removeNode(macro);
        ASSERT_TRUE(rebuild());
    }
}

// The page drags the macro: each tick writes the drag's value to the slider,
// and the audio pass sees the slider move by it. The drag's last value and
// its end arrive between two ticks; that value stays the macro's, and is not
// taken back from what the slider held since the tick before.
TEST_F(MacroAutomation, TheValueAGestureEndsWithStays)
{
    for (const int mode : {1, 2, 4})
    {
        SCOPED_TRACE("mode " + juce::String(mode));
        auto macro = builtMacro();
        setMode(mode);
        sim.setPlayState(0);
        carrierOf(macro).touched = true;
        for (const double value : {0.3, 0.4, 0.5})
        {
            macro.setProperty(IDs::Value, value, nullptr);
            tick();
            audioPass();
        }
        ASSERT_NEAR(macroSlider(macro), 0.5, 1e-6);

        macro.setProperty(IDs::Value, 0.6, nullptr);
        carrierOf(macro).touched = false;
        tick();
        audioPass();
        tick();

        EXPECT_DOUBLE_EQ((double)macro[IDs::Value], 0.6);
        if (mode == 1)
        {
            EXPECT_NEAR(macroSlider(macro), 0.6, 1e-6);
        }

        removeNode(macro);
        ASSERT_TRUE(rebuild());
    }
}

// A value moved by less than the exchange threshold is an edit on either
// side: the page's (a typed 0.2506) reaches the slider and the running macro,
// a slider REAPER moves by as little afterwards reaches the tree, so that a
// restore has the value the macro plays; neither bounces back.
TEST_F(MacroAutomation, AValueMovedByAHairOnEitherSideReachesTheOther)
{
    auto macro = builtMacro();
    setMode(1);
    sim.setPlayState(1);
    tick();
    audioPass();
    ASSERT_DOUBLE_EQ(macroSlider(macro), start);

    macro.setProperty(IDs::Value, start + 0.0006, nullptr);
    tick();
    audioPass();
    EXPECT_NEAR(macroSlider(macro), start + 0.0006, 1e-9) << "the page's hair";
    EXPECT_NEAR(nodeOf(macro)->value.get(), start + 0.0006, 1e-9) << "the running macro";

    moveMacroSlider(macro, start + 0.001);
    audioPass();
    tick();
    audioPass();
    tick();
    EXPECT_DOUBLE_EQ(macroSlider(macro), start + 0.001) << "REAPER's hair";
    EXPECT_DOUBLE_EQ((double)macro[IDs::Value], start + 0.001) << "the tree follows it";
    EXPECT_DOUBLE_EQ(nodeOf(macro)->value.get(), start + 0.001);
}
