// What the checker draws: REAPER's slider edits right after a gesture land on
// the parameter the gesture moved, values are drawn a little off the ones a
// setting holds (around the steps under which a write is held back), and
// undo bursts turn back with the other key before the next tick.

#include "TruthSupport.h"
#include "TruthWorld.h"

#include "foundation/host/ReaperApi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace
{
truth::PageEvent eventOf(const char* json)
{
    const auto parsed = juce::JSON::parse(json);
    return {parsed["name"].toString(), parsed["payload"]};
}

// A world in which the events were played, one after another.
std::unique_ptr<truth::TruthWorld> worldAfter(std::initializer_list<const char*> events)
{
    auto world = std::make_unique<truth::TruthWorld>();
    for (const auto* event : events)
        world->play(eventOf(event));
    return world;
}

std::vector<truth::PageEvent> draws(truth::TruthWorld& world, int count, unsigned seed = 7)
{
    std::mt19937 random(seed);
    std::vector<truth::PageEvent> drawn;
    for (int i = 0; i < count; ++i)
        drawn.push_back(world.draw(random, {}));
    return drawn;
}

const char* const knob = R"({"name": "@TOUCH", "payload": {"param": 0}})";
const char* const knobAdded =
    R"({"name": "requestAddComponent", "payload": {"type": "lastTouched", "x": 600, "y": 600}})";
const char* const macroAdded =
    R"({"name": "requestAddComponent", "payload": {"type": "macro", "x": 100, "y": 100}})";
const char* const lfoAdded =
    R"({"name": "requestAddComponent", "payload": {"type": "lfo", "x": 100, "y": 400}})";
const char* const envAdded =
    R"({"name": "requestAddComponent", "payload": {"type": "env", "x": 100, "y": 400}})";
const char* const lfoFree =
    R"({"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "mode", "val": "FREE"}})";
} // namespace

// Right after a gesture (or a typed value) about one draw in four is REAPER's
// edit of the parameter it moved: the knob's target, or the slider of the
// node's carrier that follows the setting (the slot track's carrier: value,
// morph or stage slider). Another step in between ends that.
TEST(OneTruthDraws, ASliderEditRightAfterAGestureLandsOnTheParameterItMoved)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> setUp;
        // As the sequence names them: the synth's track is the third in the
        // project, its filter the second effect (after the instance's own);
        // the slot's track the second, a carrier made on it the third.
        const char *track, *fx;
        int param;
    };
    const std::vector<Case> cases = {
        {"a knob's drag: its target on the synth's filter",
         {knob, knobAdded,
          R"({"name": "@GESTURE", "payload": {"parentId": "@knob0", "nodeType": "knob", "vals": [0.3]}})"},
         "@track2",
         "@fx1",
         0},
        {"a macro's typed value: its carrier's value slider",
         {macroAdded,
          R"({"name": "KNOB_VALUE_TEXT_INPUT", "payload": {"parentId": "@macro0", "rawText": "0.3", "nodeType": "macro"}})"},
         "@track1",
         "@fx2",
         0},
        {"an LFO's free rate: its carrier's value slider",
         {lfoAdded, lfoFree,
          R"({"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "freeRate", "vals": [0.3]}})"},
         "@track1",
         "@fx2",
         0},
        {"an LFO's morph: its carrier's morph slider",
         {lfoAdded,
          R"({"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "morphValue", "vals": [0.3]}})"},
         "@track1",
         "@fx2",
         6},
        {"an envelope's attack: its carrier's attack slider",
         {envAdded,
          R"({"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envAttack", "val": 0.3}})"},
         "@track1",
         "@fx2",
         20},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto world = std::make_unique<truth::TruthWorld>();
        for (const auto* event : c.setUp)
            world->play(eventOf(event));
        int onTarget = 0;
        const auto drawn = draws(*world, 400);
        for (const auto& event : drawn)
            if (event.name == "@SLIDER" && event.payload["track"].toString() == c.track &&
                event.payload["fx"].toString() == c.fx && (int)event.payload["param"] == c.param)
                ++onTarget;
        EXPECT_GT(onTarget, 60) << "of 400 draws";
        EXPECT_LT(onTarget, 160) << "of 400 draws";

        // After another step the gesture is no longer the last thing done.
        world->play(eventOf(R"({"name": "@TRANSPORT", "payload": {"playing": false}})"));
        int sliders = 0;
        for (const auto& event : draws(*world, 400))
            sliders += event.name == "@SLIDER" ? 1 : 0;
        EXPECT_LT(sliders, 20) << "of 400 draws";
    }
}

// A drag or a typed value goes one time in four a small step off what the
// setting holds: below, at and past 0.0001 and 0.001, where a grid of 0.01
// never lands.
TEST(OneTruthDraws, SomeValuesAreASmallStepOffWhatTheSettingHolds)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> setUp;
        const char* event;
        const char* node;
        const char* prop; // the payload's "prop", or none
        double holds;
    };
    const std::vector<Case> cases = {
        {"a knob's drag",
         {knob, knobAdded,
          R"({"name": "@GESTURE", "payload": {"parentId": "@knob0", "nodeType": "knob", "vals": [0.3]}})"},
         "@GESTURE",
         "@knob0",
         nullptr,
         0.3},
        {"a macro's drag or typed value",
         {macroAdded,
          R"({"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.37]}})"},
         "@GESTURE",
         "@macro0",
         nullptr,
         0.37},
        {"a macro's typed value",
         {macroAdded,
          R"({"name": "@GESTURE", "payload": {"parentId": "@macro0", "nodeType": "macro", "vals": [0.37]}})"},
         "KNOB_VALUE_TEXT_INPUT",
         "@macro0",
         nullptr,
         0.37},
        {"an LFO's free rate",
         {lfoAdded, lfoFree,
          R"({"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "freeRate", "vals": [0.5]}})"},
         "@LFO_GESTURE",
         "@lfo0",
         "freeRate",
         0.5},
        {"an LFO's morph",
         {lfoAdded,
          R"({"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "morphValue", "vals": [0.25]}})"},
         "@LFO_GESTURE",
         "@lfo0",
         "morphValue",
         0.25},
        {"an envelope's attack",
         {envAdded,
          R"({"name": "@LFO_GESTURE", "payload": {"nodeId": "@lfo0", "prop": "envAttack", "val": 0.42}})"},
         "@LFO_GESTURE",
         "@lfo0",
         "envAttack",
         0.42},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto world = std::make_unique<truth::TruthWorld>();
        for (const auto* event : c.setUp)
            world->play(eventOf(event));
        // The first value of each drawn edit of the setting: how far off
        // what it holds, by band.
        int below = 0, between = 0, past = 0, onGrid = 0, all = 0;
        for (const auto& event : draws(*world, 25000))
        {
            const auto& p = event.payload;
            if (event.name != c.event ||
                (p["parentId"].toString() != c.node && p["nodeId"].toString() != c.node) ||
                (c.prop != nullptr && p["prop"].toString() != c.prop))
                continue;
            const double value = p.hasProperty("rawText") ? p["rawText"].toString().getDoubleValue()
                                 : p["vals"].isArray()    ? (double)p["vals"][0]
                                                          : (double)p["val"];
            if (p.hasProperty("rawText") && !p["rawText"].toString().containsOnly("0123456789."))
                continue;
            ++all;
            const double off = std::abs(value - c.holds);
            if (off > 0.0 && off < 0.0001 - 1.0e-9)
                ++below;
            else if (off > 0.0 && off < 0.001 + 1.0e-9)
                ++between;
            else if (off > 0.0 && off < 0.002)
                ++past;
            else if (std::abs(value * 100.0 - std::round(value * 100.0)) < 1.0e-9)
                ++onGrid;
        }
        EXPECT_GT(all, 8) << "edits of the setting drawn";
        EXPECT_GT(below, 0);
        EXPECT_GT(between, 0);
        EXPECT_GT(past, 0);
        EXPECT_GT(onGrid, all / 2) << "most stay on the grid";
    }
}

// One undo burst in three turns back with the other key before the next
// tick; played, an undo and a redo in one tick leave what the user had,
// where the undo alone gives back what was before the drag.
TEST(OneTruthDraws, AnUndoBurstMayTurnBackWithTheOtherKeyInOneTick)
{
    const auto setUp = {
        knob, knobAdded,
        R"({"name": "@GESTURE", "payload": {"parentId": "@knob0", "nodeType": "knob", "vals": [0.3]}})"};
    auto world = worldAfter(setUp);
    int bursts = 0, mixed = 0;
    for (const auto& event : draws(*world, 3000))
        if (event.name == "@UNDO" || event.name == "@REDO")
        {
            ++bursts;
            EXPECT_GE((int)event.payload["times"], 1);
            mixed += (int)event.payload["then"] > 0 ? 1 : 0;
        }
    EXPECT_GT(bursts, 10);
    EXPECT_GT(mixed * 5, bursts) << mixed << " of " << bursts << " mixed";
    EXPECT_LT(mixed * 2, bursts) << mixed << " of " << bursts << " mixed";

    const auto filterCutoff = []
    { return ReaperApi::TrackFX_GetParamNormalized(ReaperApi::GetTrack(nullptr, 2), 0, 0); };
    struct Case
    {
        const char* burst;
        double expected;
    };
    world.reset();
    const double before = [&]
    {
        auto untouched = worldAfter({knob, knobAdded});
        return filterCutoff();
    }();
    ASSERT_NE(before, 0.3);
    for (const auto& [burst, expected] :
         std::vector<Case>{{R"({"name": "@UNDO", "payload": {"times": 1, "then": 1}})", 0.3},
                           {R"({"name": "@UNDO", "payload": {"times": 1}})", before},
                           {R"({"name": "@REDO", "payload": {"times": 1, "then": 1}})", before},
                           {R"({"name": "@UNDO", "payload": {"times": 2, "then": 1}})", before}})
    {
        SCOPED_TRACE(burst);
        auto played = worldAfter(setUp);
        played->play(eventOf(burst));
        EXPECT_NEAR(filterCutoff(), expected, 1.0e-6);
        EXPECT_EQ(played->compareWithRestore(), "");
    }
}
