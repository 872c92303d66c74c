/*
 * Clamps and snaps canvas coordinates on their way into node properties, and bounds them again
 * when they are read back.
 */
#include "editing/graph/NodePlacement.h"

#include "extension/settings/ApplicationSettings.h"
#include "foundation/shared/Identifiers.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int largeGrid = 200;
constexpr int smallGrid = 10;

int snapDown(int value, int step)
{
    // Floor keeps negative values rounding down, where integer division would round toward zero:
    // at step 200, -50 becomes -200, not 0.
    return static_cast<int>(std::floor(static_cast<double>(clampToCanvas(value)) / step)) * step;
}
} // namespace

int clampToCanvas(int value)
{
    return std::clamp(value, -canvasLimit, canvasLimit);
}

int canvasProperty(const juce::ValueTree& node, const juce::Identifier& property, int whenAbsent)
{
    const auto* value = node.getPropertyPointer(property);
    if (value == nullptr)
        return whenAbsent;
    const auto number = static_cast<double>(*value);
    // Tested before the clamp, which would let NaN through to an undefined conversion to int.
    if (std::isnan(number))
        return 0;
    // Clamped while still a double, because converting a number outside int's range is undefined.
    return static_cast<int>(
        std::clamp(number, static_cast<double>(-canvasLimit), static_cast<double>(canvasLimit)));
}

int gridStep()
{
    const auto settings = ApplicationSettings::getInstance();
    const bool small = settings->userSettings != nullptr &&
                       settings->userSettings->getBoolValue("global.smallGrid", false);
    return small ? smallGrid : largeGrid;
}

int snapToGrid(int value)
{
    return snapDown(value, gridStep());
}

void setNodePositionSnapped(juce::ValueTree node, int x, int y, juce::UndoManager* undoManager)
{
    if (!node.isValid())
        return;
    // Read once so that X and Y snap to the same grid.
    const int step = gridStep();
    node.setProperty(IDs::X, snapDown(x, step), undoManager);
    node.setProperty(IDs::Y, snapDown(y, step), undoManager);
}
