#include "editing/graph/FreePlace.h"
#include "support/JucePrinters.h"
#include "support/VarObject.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace
{
using PlaceRect = juce::Rectangle<int>;

// A knob or macro footprint at (x, y).
PlaceRect knobAt(int x, int y)
{
    return {x, y, 200, 200};
}

// An LFO footprint at (x, y).
PlaceRect lfoAt(int x, int y)
{
    return {x, y, 600, 200};
}

} // namespace

// The group lands at the point chosen when it is free there; otherwise it
// moves by whole grid steps to the nearest free place, ties going right,
// left, up, down; with a view it stays inside it wherever there is room.
TEST(FreePlace, TheNearestFreePlaceWinsTiesGoRightLeftUpDownAndTheViewIsKept)
{
    const std::optional<PlaceRect> none;
    const struct
    {
        const char* what;
        std::vector<PlaceRect> members;
        std::vector<PlaceRect> obstacles;
        int step;
        std::optional<PlaceRect> view;
        juce::Point<int> offset;
    } cases[] = {
        {"a free point is kept",
         {knobAt(0, 0)},
         {knobAt(400, 0), knobAt(0, -400)},
         200,
         none,
         {0, 0}},
        {"nodes that only touch it leave it free",
         {knobAt(0, 0)},
         {knobAt(200, 0), knobAt(-200, 0), knobAt(0, 200), knobAt(200, 200)},
         200,
         none,
         {0, 0}},
        {"blocked: right first", {knobAt(0, 0)}, {knobAt(0, 0)}, 200, none, {200, 0}},
        {"right taken: left", {knobAt(0, 0)}, {knobAt(0, 0), knobAt(200, 0)}, 200, none, {-200, 0}},
        {"right and left taken: up",
         {knobAt(0, 0)},
         {knobAt(-200, 0), knobAt(0, 0), knobAt(200, 0)},
         200,
         none,
         {0, -200}},
        {"only below is free: down",
         {knobAt(0, 0)},
         {knobAt(-200, 0), knobAt(0, 0), knobAt(200, 0), knobAt(0, -200)},
         200,
         none,
         {0, 200}},
        {"all four taken: the corners, right and up first",
         {knobAt(0, 0)},
         {knobAt(-200, 0), knobAt(0, 0), knobAt(200, 0), knobAt(0, -200), knobAt(0, 200)},
         200,
         none,
         {200, -200}},
        {"a wide LFO goes up a row rather than far past the nodes beside it",
         {lfoAt(0, 0)},
         {knobAt(-200, 0), knobAt(400, 0)},
         200,
         none,
         {0, -200}},
        {"on the small grid it moves by tens, just clear",
         {knobAt(100, 0)},
         {knobAt(0, 0)},
         10,
         none,
         {100, 0}},
        {"a group moves as one, to where every member is free",
         {knobAt(0, 0), knobAt(0, 400)},
         {knobAt(0, 400), knobAt(200, 0), knobAt(-200, 400)},
         200,
         none,
         {0, -200}},
        {"a group's comment box takes its whole area",
         {PlaceRect(0, 0, 600, 400)},
         {knobAt(200, 200)},
         200,
         none,
         {0, -200}},
        {"the view keeps the node in sight: down, not left out of view",
         {knobAt(0, 0)},
         {knobAt(0, 0), knobAt(200, 0)},
         200,
         PlaceRect(0, 0, 400, 600),
         {0, 200}},
        {"a free point the node would stick out of the view from moves in",
         {lfoAt(400, 0)},
         {},
         200,
         PlaceRect(0, 0, 600, 600),
         {-400, 0}},
        {"a crowded view: the nearest free place outside it",
         {knobAt(200, 200)},
         {knobAt(0, 0), knobAt(200, 0), knobAt(400, 0), knobAt(0, 200), knobAt(200, 200),
          knobAt(400, 200), knobAt(0, 400), knobAt(200, 400), knobAt(400, 400)},
         200,
         PlaceRect(0, 0, 600, 600),
         {400, 0}},
        {"a view smaller than the group: the nearest free place anywhere",
         {lfoAt(0, 0)},
         {lfoAt(0, 0)},
         200,
         PlaceRect(0, 0, 400, 400),
         {0, -200}},
        {"no members: nothing moves", {}, {knobAt(0, 0)}, 200, none, {0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nearestFreeOffset(c.members, c.obstacles, c.step, c.view), c.offset);
    }
}

// However crowded the canvas around it, the place found is free.
TEST(FreePlace, APlaceInACrowdIsFreeAndNoFartherThanNeeded)
{
    std::vector<PlaceRect> crowd;
    for (int x = -2000; x <= 2000; x += 200)
        for (int y = -1000; y <= 1000; y += 200)
            crowd.push_back(knobAt(x, y));
    const auto offset = nearestFreeOffset({knobAt(0, 0)}, crowd, 10, std::nullopt);
    const auto landed = knobAt(offset.x, offset.y);
    for (const auto& obstacle : crowd)
        ASSERT_FALSE(landed.intersects(obstacle)) << offset.x << "," << offset.y;
    EXPECT_EQ(offset, juce::Point<int>(0, -1200)) << "above the crowd, 1200 up, is nearest";
}

TEST(FreePlace, TheViewIsReadFromFiniteNumbersRoundedInward)
{
    const struct
    {
        const char* what;
        juce::var payload;
        std::optional<PlaceRect> view;
    } cases[] = {
        {"whole numbers",
         test_support::object(
             {{"view",
               test_support::object({{"x", -100}, {"y", 50}, {"width", 1300}, {"height", 700}})}}),
         PlaceRect(-100, 50, 1300, 700)},
        {"fractions rounded inward",
         test_support::object(
             {{"view", test_support::object(
                           {{"x", 10.5}, {"y", -0.5}, {"width", 99.0}, {"height", 20.9}})}}),
         PlaceRect(11, 0, 98, 20)},
        {"no view", test_support::object({{"x", 1}}), std::nullopt},
        {"not an object", test_support::object({{"view", "everywhere"}}), std::nullopt},
        {"a number given as text",
         test_support::object(
             {{"view",
               test_support::object({{"x", "0"}, {"y", 0}, {"width", 10}, {"height", 10}})}}),
         std::nullopt},
        {"a missing size",
         test_support::object(
             {{"view", test_support::object({{"x", 0}, {"y", 0}, {"width", 10}})}}),
         std::nullopt},
        {"no area",
         test_support::object(
             {{"view", test_support::object({{"x", 0}, {"y", 0}, {"width", 0}, {"height", 10}})}}),
         std::nullopt},
        {"beyond the canvas: clamped",
         test_support::object(
             {{"view",
               test_support::object({{"x", -1e12}, {"y", 0}, {"width", 2e12}, {"height", 10}})}}),
         PlaceRect(-16777216, 0, 2 * 16777216, 10)},
        {"not an object payload", juce::var(), std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readPlacementView(c.payload), c.view);
    }
}
