#include "editing/graph/FreePlace.h"

#include "editing/graph/NodePlacement.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>

namespace
{
using Wide = juce::int64;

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

// Where the obstacles are: each listed under every cell of a square grid
// its box touches, so that a test of a place looks only at those near it.
// A box too large to list cell by cell is tested wherever one looks.
class ObstacleIndex
{
public:
    explicit ObstacleIndex(const std::vector<Box>& obstaclesToIndex) : obstacles(obstaclesToIndex)
    {
        for (size_t i = 0; i < obstacles.size(); ++i)
        {
            const auto& o = obstacles[i];
            const Wide left = cellOf(o.x), right = cellOf(o.right - 1);
            const Wide top = cellOf(o.y), bottom = cellOf(o.bottom - 1);
            if ((right - left + 1) * (bottom - top + 1) > maxCellsPerBox)
            {
                everywhere.push_back(i);
                continue;
            }
            for (Wide cy = top; cy <= bottom; ++cy)
                for (Wide cx = left; cx <= right; ++cx)
                    cells[{cx, cy}].push_back(i);
        }
    }

    // The obstacle overlapping the box that reaches farthest right (or
    // left), if any overlaps it: a scan to that side can skip every offset
    // up to that obstacle's far edge.
    const Box* farthestOverlapping(const Box& box, bool rightwards) const
    {
        const Box* found = nullptr;
        const auto consider = [&](size_t i)
        {
            const auto& o = obstacles[i];
            if (!(box.x < o.right && o.x < box.right && box.y < o.bottom && o.y < box.bottom))
                return;
            if (found == nullptr || (rightwards ? o.right > found->right : o.x < found->x))
                found = &o;
        };
        for (const auto i : everywhere)
            consider(i);
        const Wide left = cellOf(box.x), right = cellOf(box.right - 1);
        const Wide top = cellOf(box.y), bottom = cellOf(box.bottom - 1);
        if ((right - left + 1) * (bottom - top + 1) > maxCellsPerBox)
        {
            // A member this large looks at every obstacle instead.
            for (size_t i = 0; i < obstacles.size(); ++i)
                consider(i);
            return found;
        }
        for (Wide cy = top; cy <= bottom; ++cy)
            for (Wide cx = left; cx <= right; ++cx)
                if (const auto cell = cells.find({cx, cy}); cell != cells.end())
                    for (const auto i : cell->second)
                        consider(i);
        return found;
    }

private:
    // The size of a node's footprint: a node touches at most four cells.
    static constexpr Wide cellSize = 200;
    static constexpr Wide maxCellsPerBox = 64;

    static Wide cellOf(Wide value) { return floorToStep(value, cellSize) / cellSize; }

    const std::vector<Box>& obstacles;
    std::map<std::pair<Wide, Wide>, std::vector<size_t>> cells;
    std::vector<size_t> everywhere;
};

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

class Search
{
public:
    Search(const std::vector<Box>& groupMembers, const std::vector<Box>& obstacles, Wide gridStep)
        : members(groupMembers), index(obstacles), step(gridStep)
    {
    }

    // The nearest free offset. Rows are visited by their distance from the
    // point's row, each scanned right from the point and left from one step
    // beside it, and the search ends at the first row farther than the best
    // place found; a scan ends at its first free offset, or where it could
    // no longer beat the best.
    std::optional<Offset> nearestFree()
    {
        Wide below = 0;     // next row at or below the point's, going down
        Wide above = -step; // next row above it, going up
        for (int visited = 0; visited < maxRows; ++visited)
        {
            const bool takeAbove = std::abs(above) <= std::abs(below);
            const Wide dy = takeAbove ? above : below;
            if (best && dy * dy > best->squaredDistance())
                break;
            if (takeAbove)
                above -= step;
            else
                below += step;
            scan(dy, 0, true);
            scan(dy, -step, false);
        }
        return best;
    }

private:
    // Looks along the row from `start` to one side for its first free
    // offset, taking it when it is nearer than the best so far.
    void scan(Wide dy, Wide start, bool rightwards)
    {
        for (Wide dx = start;;)
        {
            const Offset here{dx, dy};
            if (best && here.squaredDistance() > best->squaredDistance())
                return;
            const auto blocker = firstBlocker(here, rightwards);
            if (!blocker)
            {
                if (!best || nearer(here, *best))
                    best = here;
                return;
            }
            // Every offset before the member clears the obstacle is taken.
            const auto& [member, obstacle] = *blocker;
            dx = rightwards ? ceilToStep(obstacle->right - member->x, step)
                            : floorToStep(obstacle->x - member->right, step);
        }
    }

    // A member that overlaps an obstacle when the group is moved by the
    // offset, with that obstacle; none when the place is free. The member
    // found last is tried first, as it is the likeliest to be in the way
    // again.
    std::optional<std::pair<const Box*, const Box*>> firstBlocker(const Offset& offset,
                                                                  bool rightwards)
    {
        for (size_t n = 0; n < members.size(); ++n)
        {
            const size_t i = n == 0 ? lastBlocked : (n <= lastBlocked ? n - 1 : n);
            const auto& m = members[i];
            const Box moved{m.x + offset.dx, m.y + offset.dy, m.right + offset.dx,
                            m.bottom + offset.dy};
            if (const auto* obstacle = index.farthestOverlapping(moved, rightwards))
            {
                lastBlocked = i;
                return std::make_pair(&m, obstacle);
            }
        }
        return std::nullopt;
    }

    const std::vector<Box>& members;
    const ObstacleIndex index;
    const Wide step;
    size_t lastBlocked = 0;
    std::optional<Offset> best;
};

int toCanvasInt(Wide value)
{
    return static_cast<int>(std::clamp<Wide>(value, -canvasLimit, canvasLimit));
}
} // namespace

juce::Point<int> nearestFreeOffset(const std::vector<juce::Rectangle<int>>& members,
                                   const std::vector<juce::Rectangle<int>>& obstacles, int step)
{
    const auto memberBoxes = boxesOf(members);
    if (memberBoxes.empty())
        return {};
    const auto obstacleBoxes = boxesOf(obstacles);
    const auto found = Search(memberBoxes, obstacleBoxes, std::max(step, 1)).nearestFree();
    if (!found)
        return {};
    return {toCanvasInt(found->dx), toCanvasInt(found->dy)};
}
