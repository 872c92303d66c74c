#pragma once

#include <juce_data_structures/juce_data_structures.h>

// A property of a state-tree node read as a whole number (a fraction cut
// off), or `whenAbsent` when the node lacks it.
inline int intProperty(const juce::ValueTree& node, const juce::Identifier& property,
                       int whenAbsent = 0)
{
    return static_cast<int>(node.getProperty(property, whenAbsent));
}
