#include "handlers/export/LfoNodeData.h"

#include "foundation/shared/Identifiers.h"
#include "handlers/export/DocumentKeys.h"
#include "handlers/export/ExportContext.h"
#include "modulation/modulators/ModulatorProps.h"

#include <algorithm>

namespace
{
enum class As
{
    text,
    truth,
    integer,
    number
};

juce::var converted(const juce::var& value, As as)
{
    switch (as)
    {
    case As::text:
        return value.toString();
    case As::truth:
        return (bool)value;
    case As::integer:
        return (int)value;
    case As::number:
        return (double)value;
    }
    return {};
}

struct Setting
{
    const juce::Identifier& name;
    As as;
    bool always; // written also when "Props" lacks it
};

// The settings in the order the page receives them.
const Setting settings[] = {
    {IDs::mode, As::text, false},
    {IDs::rate, As::text, false},
    {IDs::snap, As::truth, true},
    {IDs::drawMode, As::text, false},
    {IDs::gridX, As::integer, true},
    {IDs::gridY, As::integer, true},
    {IDs::freeRate, As::number, true},
    {IDs::nodeMode, As::text, false},
    {IDs::envTimeUnit, As::text, false},
    {IDs::envLength, As::number, false},
    {IDs::triggerType, As::text, false},
    {IDs::triggerPlay, As::truth, false},
    {IDs::showAnchors, As::truth, false},
    {IDs::randomY, As::truth, false},
    {IDs::triggerRetrig, As::truth, false},
    {IDs::triggerGate, As::truth, false},
    {IDs::triggerMidiNoteLow, As::integer, false},
    {IDs::triggerMidiNoteHigh, As::integer, false},
    {IDs::oneshot, As::truth, false},
    {IDs::morphValue, As::number, false},
};

juce::var anchorObject(const juce::ValueTree& point, double missingTension)
{
    auto anchor = newJsonObject();
    anchor->setProperty(doc_key::x, (double)point[IDs::x]);
    anchor->setProperty(doc_key::y, (double)point[IDs::y]);
    anchor->setProperty(doc_key::tension, (double)point.getProperty(IDs::tension, missingTension));
    return anchor.get();
}

double xOf(const juce::var& anchor)
{
    if (auto* object = anchor.getDynamicObject())
        return object->getProperty(doc_key::x);
    return 0.0;
}
} // namespace

juce::Array<juce::var> anchorList(const juce::ValueTree& tree, double missingTension)
{
    juce::Array<juce::var> anchors;
    for (const auto& child : tree)
        if (isCurveAnchor(child))
            anchors.add(anchorObject(child, missingTension));
    return anchors;
}

// In the order the running curve takes them: by x as the modulator holds it
// (a float), points at one x in the order the tree holds them. A point whose
// x the tree keeps in the wider form it was typed in is not set apart from
// one written back from the modulator's float.
void sortAnchorsByX(juce::Array<juce::var>& anchors)
{
    std::stable_sort(anchors.begin(), anchors.end(),
                     [](const juce::var& a, const juce::var& b)
                     { return (float)xOf(a) < (float)xOf(b); });
}

void appendLfoNodeData(const juce::ValueTree& node, const juce::String& id,
                       juce::DynamicObject& data)
{
    if (!id.startsWithIgnoreCase("lfo"))
        return;
    const auto props = node.getChildWithName(IDs::Props);
    if (!props.isValid())
        return;

    for (const auto& setting : settings)
        if (setting.always || props.hasProperty(setting.name))
            data.setProperty(setting.name, converted(props[setting.name], setting.as));

    const auto snapshots = props.getChildWithName(IDs::MorphSnapshots);
    if (snapshots.isValid())
    {
        juce::Array<juce::var> curves;
        for (const auto& snapshot : snapshots)
            curves.add(anchorList(snapshot, 0.0));
        data.setProperty(doc_key::morphSnapshots, curves);
    }
    data.setProperty(doc_key::anchors, anchorList(props, 0.0));
}
