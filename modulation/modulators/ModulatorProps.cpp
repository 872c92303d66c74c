#include "modulation/modulators/ModulatorProps.h"

#include "modulation/modulators/EnvelopeShape.h"
#include "foundation/shared/ChangeThreshold.h"
#include "foundation/shared/Identifiers.h"

namespace
{

float readFloat(const juce::ValueTree& tree, const juce::Identifier& key, double fallback)
{
    return (float)(double)tree.getProperty(key, fallback);
}

// The number after "Anchor" in a child's type; 0 when there is none.
int anchorIndexOf(const juce::ValueTree& child)
{
    return child.getType().toString().substring(IDs::Anchor.toString().length()).getIntValue();
}

juce::Identifier anchorType(int index)
{
    return juce::Identifier(IDs::Anchor.toString() + juce::String(index));
}

// Where a new "Anchor<index>" goes among Props' children: before the first
// curve anchor numbered above it, so that the points read back in order
// however the curve was numbered; -1 (the end) when there is none.
int placeOfNewAnchor(const juce::ValueTree& props, int index)
{
    for (int i = 0; i < props.getNumChildren(); ++i)
        if (const auto child = props.getChild(i);
            isCurveAnchor(child) && anchorIndexOf(child) > index)
            return i;
    return -1;
}

CurveAnchor readPoint(const juce::ValueTree& tree, float defaultTension)
{
    return {readFloat(tree, IDs::x, 0.0), readFloat(tree, IDs::y, 0.0),
            readFloat(tree, IDs::tension, defaultTension)};
}

// One coordinate of a point, widened from single precision; one the point
// holds that reads back as the same value stays as it is.
void writeCoordinate(juce::ValueTree& point, const juce::Identifier& key, float value,
                     juce::UndoManager* undoManager)
{
    if (point.hasProperty(key) && readFloat(point, key, 0.0) == value)
        return;
    point.setProperty(key, (double)value, undoManager);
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

void writeAnchorPoints(juce::ValueTree props, const std::vector<CurveAnchor>& points,
                       juce::UndoManager* undoManager)
{
    const int count = (int)points.size();
    for (int i = props.getNumChildren(); --i >= 0;)
    {
        const auto child = props.getChild(i);
        if (isCurveAnchor(child) && anchorIndexOf(child) >= count)
            props.removeChild(i, undoManager);
    }
    for (int j = 0; j < count; ++j)
    {
        auto point = props.getChildWithName(anchorType(j));
        if (!point.isValid())
        {
            point = juce::ValueTree(anchorType(j));
            props.addChild(point, placeOfNewAnchor(props, j), undoManager);
        }
        const auto& a = points[(size_t)j];
        writeCoordinate(point, IDs::x, a.x, undoManager);
        writeCoordinate(point, IDs::y, a.y, undoManager);
        writeCoordinate(point, IDs::tension, a.tension, undoManager);
    }
}

bool curveFollowsEnvelopeStages(juce::ValueTree props)
{
    if (props.getProperty(IDs::nodeMode).toString() != "ENV")
        return false;
    auto points = readAnchorPoints(props);
    if (points.size() < 5)
        return false;
    EnvelopeStages stages{};
    for (size_t k = 0; k < stages.size(); ++k)
    {
        if (!props.hasProperty(*IDs::envStages[k]))
            return false;
        stages[k] = limitStageValue((int)k, (float)(double)props[*IDs::envStages[k]]);
    }
    // Points placed from stages read them back exactly, so any stage that
    // moved at all (a small move made in REAPER that an undo or redo put
    // back) has the curve follow it: within the exchange threshold, the
    // points held the step's stage and the envelope played it.
    const auto held = envelopeStagesFromAnchors(points);
    bool differs = false;
    for (size_t k = 0; k < stages.size(); ++k)
        differs = differs || movedAtAll(held[k], stages[k]);
    if (!differs)
        return false;
    const auto placed = envelopeAnchors(stages);
    for (size_t j = 0; j < placed.size(); ++j)
    {
        points[j].x = placed[j].x;
        points[j].y = placed[j].y;
    }
    writeAnchorPoints(props, points, nullptr);
    return true;
}
