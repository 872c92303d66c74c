#include "modulation/modulators/ModulatorProps.h"

#include "foundation/shared/Identifiers.h"

namespace
{

float readFloat(const juce::ValueTree& tree, const juce::Identifier& key, double fallback)
{
    return (float)(double)tree.getProperty(key, fallback);
}

CurveAnchor readPoint(const juce::ValueTree& tree, float defaultTension)
{
    return {readFloat(tree, IDs::x, 0.0), readFloat(tree, IDs::y, 0.0),
            readFloat(tree, IDs::tension, defaultTension)};
}
} // namespace

juce::ValueTree findModulatorProps(const juce::ValueTree& root, const juce::String& nodeId)
{
    const auto macros = root.getChildWithName(IDs::Macros);
    const auto node = macros.getChildWithProperty(IDs::id, nodeId);
    return node.getChildWithName(IDs::Props);
}

bool isCurveAnchor(const juce::ValueTree& child)
{
    return child.getType().toString().startsWith(IDs::Anchor.toString());
}

std::vector<CurveAnchor> readAnchorPoints(const juce::ValueTree& props)
{
    std::vector<CurveAnchor> points;
    for (const auto& child : props)
        if (isCurveAnchor(child))
            points.push_back(readPoint(child, 0.5f));
    return points;
}

std::vector<CurveAnchor> readSnapshotPoints(const juce::ValueTree& snapshot)
{
    std::vector<CurveAnchor> points;
    for (const auto& child : snapshot)
        points.push_back(readPoint(child, 0.0f));
    return points;
}
