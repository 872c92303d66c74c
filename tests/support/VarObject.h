#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <initializer_list>
#include <utility>

namespace test_support
{
// A JSON object as a var, its properties in the order given:
//     object({{"id", "macro-1"}, {"val", 0.5}})
inline juce::var object(std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [name, value] : properties)
        o->setProperty(name, value);
    return o;
}

// Curve points as the page sends them, an array of {x, y, tension}:
//     points({{0.0, 0.0, 0.5}, {1.0, 1.0, 0.5}})
inline juce::var points(std::initializer_list<std::array<double, 3>> list)
{
    juce::Array<juce::var> result;
    for (const auto& p : list)
        result.add(object({{"x", p[0]}, {"y", p[1]}, {"tension", p[2]}}));
    return result;
}
} // namespace test_support
