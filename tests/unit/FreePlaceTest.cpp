#include "editing/graph/FreePlace.h"
#include "support/JucePrinters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <tuple>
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
// left, up, down.
TEST(FreePlace, TheNearestFreePlaceWinsTiesGoRightLeftUpDown)
{
    const struct
    {
        const char* what;
        std::vector<PlaceRect> members;
        std::vector<PlaceRect> obstacles;
        int step;
        juce::Point<int> offset;
    } cases[] = {
        {"a free point is kept", {knobAt(0, 0)}, {knobAt(400, 0), knobAt(0, -400)}, 200, {0, 0}},
        {"nodes that only touch it leave it free",
         {knobAt(0, 0)},
         {knobAt(200, 0), knobAt(-200, 0), knobAt(0, 200), knobAt(200, 200)},
         200,
         {0, 0}},
        {"blocked: right first", {knobAt(0, 0)}, {knobAt(0, 0)}, 200, {200, 0}},
        {"right taken: left", {knobAt(0, 0)}, {knobAt(0, 0), knobAt(200, 0)}, 200, {-200, 0}},
        {"right and left taken: up",
         {knobAt(0, 0)},
         {knobAt(-200, 0), knobAt(0, 0), knobAt(200, 0)},
         200,
         {0, -200}},
        {"only below is free: down",
         {knobAt(0, 0)},
         {knobAt(-200, 0), knobAt(0, 0), knobAt(200, 0), knobAt(0, -200)},
         200,
         {0, 200}},
        {"all four taken: the corners, right and up first",
         {knobAt(0, 0)},
         {knobAt(-200, 0), knobAt(0, 0), knobAt(200, 0), knobAt(0, -200), knobAt(0, 200)},
         200,
         {200, -200}},
        {"a wide LFO goes up a row rather than far past the nodes beside it",
         {lfoAt(0, 0)},
         {knobAt(-200, 0), knobAt(400, 0)},
         200,
         {0, -200}},
        {"on the small grid it moves by tens, just clear",
         {knobAt(100, 0)},
         {knobAt(0, 0)},
         10,
         {100, 0}},
        {"a group moves as one, to where every member is free",
         {knobAt(0, 0), knobAt(0, 400)},
         {knobAt(0, 400), knobAt(200, 0), knobAt(-200, 400)},
         200,
         {0, -200}},
        {"a group's comment box takes its whole area",
         {PlaceRect(0, 0, 600, 400)},
         {knobAt(200, 200)},
         200,
         {0, -200}},
        // The cell at the click is taken by an obstacle beside the view's left
        // edge (the view at x 0): the free cell beside it, out of the view,
        // is nearer than any inside.
        {"a blocked click beside the view's edge: the nearest cell, in view or not",
         {knobAt(0, 0)},
         {knobAt(0, 0), knobAt(200, 0)},
         200,
         {-200, 0}},
        // An LFO clicked near the right edge of a 600-wide view sticks out
        // of it; it stays on its free cell rather than crossing the view.
        {"a free cell at the click that sticks out of the view is kept",
         {lfoAt(400, 0)},
         {},
         200,
         {0, 0}},
        {"a crowd: the nearest free place past its edge",
         {knobAt(200, 200)},
         {knobAt(0, 0), knobAt(200, 0), knobAt(400, 0), knobAt(0, 200), knobAt(200, 200),
          knobAt(400, 200), knobAt(0, 400), knobAt(200, 400), knobAt(400, 400)},
         200,
         {400, 0}},
        {"off-grid obstacles block only what they cover",
         {knobAt(0, 0)},
         {knobAt(40, 40), knobAt(320, 40)},
         200,
         {-200, 0}},
        {"an obstacle wider than the search's index cells still blocks",
         {knobAt(0, 0)},
         {PlaceRect(-50000, -100, 100000, 300)},
         200,
         {0, 200}},
        {"no members: nothing moves", {}, {knobAt(0, 0)}, 200, {0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nearestFreeOffset(c.members, c.obstacles, c.step), c.offset);
    }
}

// However crowded the canvas around it, the place found is free.
TEST(FreePlace, APlaceInACrowdIsFreeAndNoFartherThanNeeded)
{
    std::vector<PlaceRect> crowd;
    for (int x = -2000; x <= 2000; x += 200)
        for (int y = -1000; y <= 1000; y += 200)
            crowd.push_back(knobAt(x, y));
    const auto offset = nearestFreeOffset({knobAt(0, 0)}, crowd, 10);
    const auto landed = knobAt(offset.x, offset.y);
    for (const auto& obstacle : crowd)
        ASSERT_FALSE(landed.intersects(obstacle)) << offset.x << "," << offset.y;
    EXPECT_EQ(offset, juce::Point<int>(0, -1200)) << "above the crowd, 1200 up, is nearest";
}

namespace
{
// The nearest free offset by brute force: every offset on the grid within
// `radius` tried, the nearest kept under the same order of ties.
juce::Point<int> nearestByTrial(const std::vector<PlaceRect>& members,
                                const std::vector<PlaceRect>& obstacles, int step, int radius)
{
    const auto direction = [](int dx, int dy) { return dx > 0 ? 0 : dx < 0 ? 1 : dy <= 0 ? 2 : 3; };
    const auto key = [&](int dx, int dy)
    { return std::make_tuple(dx * dx + dy * dy, direction(dx, dy), std::abs(dy), dy); };
    std::optional<juce::Point<int>> best;
    for (int dy = -radius / step * step; dy <= radius; dy += step)
        for (int dx = -radius / step * step; dx <= radius; dx += step)
        {
            if (best && key(dx, dy) >= key(best->x, best->y))
                continue;
            bool free = true;
            for (const auto& m : members)
                for (const auto& o : obstacles)
                    free = free && !(m + juce::Point<int>(dx, dy)).intersects(o);
            if (free)
                best = juce::Point<int>(dx, dy);
        }
    return best.value_or(juce::Point<int>());
}
} // namespace

// Scattered nodes, off the grid and on it, and groups of a few members of
// both widths: the search finds the place a trial of every offset finds.
TEST(FreePlace, TheSearchFindsWhatTryingEveryPlaceFinds)
{
    std::mt19937 random(7);
    const auto pick = [&random](int low, int high)
    { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int scene = 0; scene < 60; ++scene)
    {
        const int step = scene % 3 == 0 ? 200 : scene % 3 == 1 ? 50 : 30;
        const int unit = scene % 2 == 0 ? 1 : step;
        std::vector<PlaceRect> obstacles, members;
        for (int i = pick(5, 30); i > 0; --i)
        {
            // Off the grid, or on it.
            const int x = (pick(-600, 700)) / unit * unit, y = pick(-600, 700) / unit * unit;
            obstacles.push_back(pick(0, 3) == 0 ? lfoAt(x, y) : knobAt(x, y));
        }
        for (int i = pick(1, 3); i > 0; --i)
        {
            const int x = pick(-2, 2) * 200, y = pick(-2, 2) * 200;
            members.push_back(pick(0, 2) == 0 ? lfoAt(x, y) : knobAt(x, y));
        }
        SCOPED_TRACE("scene " + std::to_string(scene) + ", step " + std::to_string(step));
        EXPECT_EQ(nearestFreeOffset(members, obstacles, step),
                  nearestByTrial(members, obstacles, step, 2400));
    }
}

// A block of nodes pasted onto the middle of a block as large: the group
// moves as one, clear of every node, by the least distance.
TEST(FreePlace, ABlockPastedOntoABlockLandsJustBesideIt)
{
    std::vector<PlaceRect> block, pasted;
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
        {
            block.push_back(knobAt(column * 200, row * 200));
            pasted.push_back(knobAt(column * 200 + 800, row * 200 + 600));
        }
    for (const int step : {200, 10})
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(nearestFreeOffset(pasted, block, step), juce::Point<int>(800, 0))
            << "its left column just clear of the block's right one";
    }
}
