#include "editing/graph/FreePlace.h"

#include "editing/graph/NodePlacement.h"

#include <algorithm>
#include <cmath>

namespace
{
using Wide = juce::int64;

// Far beyond any offset on the canvas: the bound of a search without a view.
constexpr Wide unbounded = Wide{1} << 40;
// Rows a search looks at before it settles for what it has: only reached
// with rectangles far larger than any graph draws.
constexpr int maxRows = 100000;

struct Box
{
    Wide x, y, right, bottom;
};

Box boxOf(const juce::Rectangle<int>& r)
{
    return {r.getX(), r.getY(), Wide{r.getX()} + r.getWidth(), Wide{r.getY()} + r.getHeight()};
}

std::vector<Box> boxesOf(const std::vector<juce::Rectangle<int>>& rectangles)
{
    std::vector<Box> boxes;
    for (const auto& r : rectangles)
        if (!r.isEmpty())
            boxes.push_back(boxOf(r));
    return boxes;
}

Wide floorToStep(Wide value, Wide step)
{
    const Wide quotient = value / step;
    return (value % step != 0 && value < 0 ? quotient - 1 : quotient) * step;
}

Wide ceilToStep(Wide value, Wide step)
{
    const Wide quotient = value / step;
    return (value % step != 0 && value > 0 ? quotient + 1 : quotient) * step;
}

// Offsets along a row (x) or column (y) the search may take, both ends
// included.
struct Span
{
    Wide low = -unbounded;
    Wide high = unbounded;
};

// A horizontal offset dx is blocked when from < dx < to.
struct Interval
{
    Wide from, to;
};

// The horizontal offsets at which some member, moved down by dy, overlaps
// some obstacle: sorted, and merged where they overlap (offsets where two
// only meet stay free).
std::vector<Interval> blockedInRow(const std::vector<Box>& members,
                                   const std::vector<Box>& obstacles, Wide dy)
{
    std::vector<Interval> blocked;
    for (const auto& m : members)
        for (const auto& o : obstacles)
            if (m.y + dy < o.bottom && o.y < m.bottom + dy)
                blocked.push_back({o.x - m.right, o.right - m.x});
    std::sort(blocked.begin(), blocked.end(),
              [](const Interval& a, const Interval& b) { return a.from < b.from; });
    std::vector<Interval> merged;
    for (const auto& interval : blocked)
    {
        if (!merged.empty() && interval.from < merged.back().to)
            merged.back().to = std::max(merged.back().to, interval.to);
        else
            merged.push_back(interval);
    }
    return merged;
}

// The first free offset on the grid from `start` rightwards, if it lies
// within `limit`.
std::optional<Wide> freeRightFrom(const std::vector<Interval>& blocked, Wide start, Wide limit,
                                  Wide step)
{
    Wide x = start;
    for (const auto& interval : blocked)
    {
        if (interval.to <= x)
            continue;
        if (interval.from >= x)
            break;
        x = ceilToStep(interval.to, step);
    }
    return x <= limit ? std::optional<Wide>(x) : std::nullopt;
}

// The first free offset on the grid from `start` leftwards, if it lies
// within `limit`.
std::optional<Wide> freeLeftFrom(const std::vector<Interval>& blocked, Wide start, Wide limit,
                                 Wide step)
{
    Wide x = start;
    for (auto it = blocked.rbegin(); it != blocked.rend(); ++it)
    {
        if (it->from >= x)
            continue;
        if (it->to <= x)
            break;
        x = floorToStep(it->from, step);
    }
    return x >= limit ? std::optional<Wide>(x) : std::nullopt;
}

struct Offset
{
    Wide dx, dy;

    Wide squaredDistance() const { return dx * dx + dy * dy; }

    // Right, left, up, down.
    int direction() const
    {
        if (dx > 0)
            return 0;
        if (dx < 0)
            return 1;
        return dy <= 0 ? 2 : 3;
    }
};

bool nearer(const Offset& a, const Offset& b)
{
    if (a.squaredDistance() != b.squaredDistance())
        return a.squaredDistance() < b.squaredDistance();
    if (a.direction() != b.direction())
        return a.direction() < b.direction();
    if (std::abs(a.dy) != std::abs(b.dy))
        return std::abs(a.dy) < std::abs(b.dy);
    return a.dy < b.dy;
}

// The nearest free offset with dx within `columns` and dy within `rows`;
// none when every such offset is blocked. Rows are visited by their
// distance from the point's row, and the search ends at the first row
// farther than the best place found.
std::optional<Offset> nearestFree(const std::vector<Box>& members,
                                  const std::vector<Box>& obstacles, Wide step, Span columns,
                                  Span rows)
{
    if (columns.low > columns.high || rows.low > rows.high)
        return std::nullopt;
    std::optional<Offset> best;
    const Wide first = std::clamp(Wide{0}, rows.low, rows.high);
    Wide below = first;        // next row at or below the first, going down
    Wide above = first - step; // next row above it, going up
    for (int visited = 0; visited < maxRows; ++visited)
    {
        const bool belowLeft = below <= rows.high;
        const bool aboveLeft = above >= rows.low;
        if (!belowLeft && !aboveLeft)
            break;
        const bool takeAbove = aboveLeft && (!belowLeft || std::abs(above) <= std::abs(below));
        const Wide dy = takeAbove ? above : below;
        if (best && dy * dy > best->squaredDistance())
            break;
        if (takeAbove)
            above -= step;
        else
            below += step;

        const auto blocked = blockedInRow(members, obstacles, dy);
        const auto consider = [&best, dy](std::optional<Wide> dx)
        {
            if (dx && (!best || nearer({*dx, dy}, *best)))
                best = Offset{*dx, dy};
        };
        consider(freeRightFrom(blocked, std::max(Wide{0}, columns.low), columns.high, step));
        consider(freeLeftFrom(blocked, std::min(-step, columns.high), columns.low, step));
    }
    return best;
}

int toCanvasInt(Wide value)
{
    return static_cast<int>(std::clamp<Wide>(value, -canvasLimit, canvasLimit));
}
} // namespace

juce::Point<int> nearestFreeOffset(const std::vector<juce::Rectangle<int>>& members,
                                   const std::vector<juce::Rectangle<int>>& obstacles, int step,
                                   const std::optional<juce::Rectangle<int>>& view)
{
    const auto memberBoxes = boxesOf(members);
    if (memberBoxes.empty())
        return {};
    const auto obstacleBoxes = boxesOf(obstacles);
    const Wide grid = std::max(step, 1);

    std::optional<Offset> found;
    if (view)
    {
        Box group = memberBoxes.front();
        for (const auto& m : memberBoxes)
            group = {std::min(group.x, m.x), std::min(group.y, m.y), std::max(group.right, m.right),
                     std::max(group.bottom, m.bottom)};
        const auto area = boxOf(*view);
        found = nearestFree(
            memberBoxes, obstacleBoxes, grid,
            {ceilToStep(area.x - group.x, grid), floorToStep(area.right - group.right, grid)},
            {ceilToStep(area.y - group.y, grid), floorToStep(area.bottom - group.bottom, grid)});
    }
    if (!found)
        found = nearestFree(memberBoxes, obstacleBoxes, grid, {}, {});
    if (!found)
        return {};
    return {toCanvasInt(found->dx), toCanvasInt(found->dy)};
}

std::optional<juce::Rectangle<int>> readPlacementView(const juce::var& payload)
{
    const auto* object = payload.getDynamicObject();
    if (object == nullptr)
        return std::nullopt;
    const auto& view = object->getProperty("view");
    if (view.getDynamicObject() == nullptr)
        return std::nullopt;
    double values[4] = {};
    const char* const keys[4] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i)
    {
        const auto& value = view.getDynamicObject()->getProperty(keys[i]);
        if (!(value.isInt() || value.isInt64() || value.isDouble()) ||
            !std::isfinite(static_cast<double>(value)))
            return std::nullopt;
        values[i] = static_cast<double>(value);
    }
    // Rounded inward, so that what lies inside stays in view.
    const auto onCanvas = [](double edge)
    { return static_cast<int>(std::clamp(edge, -double(canvasLimit), double(canvasLimit))); };
    const int left = onCanvas(std::ceil(values[0]));
    const int top = onCanvas(std::ceil(values[1]));
    const int right = onCanvas(std::floor(values[0] + values[2]));
    const int bottom = onCanvas(std::floor(values[1] + values[3]));
    if (right <= left || bottom <= top)
        return std::nullopt;
    return juce::Rectangle<int>(left, top, right - left, bottom - top);
}
