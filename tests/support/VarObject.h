#pragma once

#include <juce_core/juce_core.h>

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
} // namespace test_support
