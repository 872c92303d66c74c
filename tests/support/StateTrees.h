#pragma once

// The instance's state tree as the tests build it by hand: macro, LFO and
// envelope nodes with their Props and curve points, knobs, and the links
// that a source node holds toward a knob; and the types of a list of nodes.

#include "foundation/shared/Identifiers.h"

#include <juce_data_structures/juce_data_structures.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace state_trees
{
using Properties = std::initializer_list<std::pair<juce::Identifier, juce::var>>;

// A fresh node id: `prefix` ("macro-", "knob-", ...) and a new UUID.
inline juce::String newId(const juce::String& prefix)
{
    return prefix + juce::Uuid().toString();
}

// An element of `type` holding `properties`, in that order.
inline juce::ValueTree element(const juce::Identifier& type, Properties properties = {})
{
    juce::ValueTree tree(type);
    for (const auto& [name, value] : properties)
        tree.setProperty(name, value, nullptr);
    return tree;
}

struct Point
{
    double x = 0.0;
    double y = 0.0;
};

// A curve point "Anchor<number>".
inline juce::ValueTree anchor(int number, double x, double y, double tension = 0.5)
{
    return element(IDs::Anchor.toString() + juce::String(number),
                   {{"x", x}, {"y", y}, {"tension", tension}});
}

// The Props of an LFO or an envelope: nodeMode "LFO" or "ENV", then
// `properties`, then one anchor per point, numbered from `firstAnchor`.
inline juce::ValueTree modulatorProps(bool envelope, Properties properties,
                                      std::initializer_list<Point> points = {}, int firstAnchor = 1)
{
    auto props = element(IDs::Props, {{IDs::nodeMode, envelope ? "ENV" : "LFO"}});
    for (const auto& [name, value] : properties)
        props.setProperty(name, value, nullptr);
    int number = firstAnchor;
    for (const auto& point : points)
        props.appendChild(anchor(number++, point.x, point.y), nullptr);
    return props;
}

// A macro, LFO or envelope node ("Macro1", "LFO2", ...) of the slot `slotId`.
inline juce::ValueTree sourceNode(const juce::String& type, const juce::String& id,
                                  const juce::var& slotId, Properties properties = {})
{
    auto node = element(type, {{IDs::id, id}, {IDs::selected_slot, slotId}});
    for (const auto& [name, value] : properties)
        node.setProperty(name, value, nullptr);
    return node;
}

// A knob "Param<number>": its id, base value and destination (Track, FX,
// Param, ...) as `properties` give them.
inline juce::ValueTree knob(int number, Properties properties)
{
    return element("Param" + juce::String(number), properties);
}

// The link a source node holds toward `target`: an element typed as the
// target, with its own id and the depth.
inline juce::ValueTree link(const juce::ValueTree& target, const juce::String& id, double depth)
{
    return element(target.getType(), {{IDs::id, id}, {IDs::ModDepth, depth}});
}

// The types of `nodes` (any range of trees, or a braced list), in order.
template <typename Nodes = std::vector<juce::ValueTree>>
juce::StringArray typesOf(const Nodes& nodes)
{
    juce::StringArray types;
    for (const auto& node : nodes)
        types.add(node.getType().toString());
    return types;
}
} // namespace state_trees
