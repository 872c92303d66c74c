#pragma once

// Readable GoogleTest output for JUCE values that have no printer of their
// own: a failed comparison then shows the texts and points, not bytes.

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <ostream>

namespace juce
{
inline void PrintTo(const StringArray& texts, std::ostream* out)
{
    *out << "{";
    for (int i = 0; i < texts.size(); ++i)
        *out << (i > 0 ? ", " : "") << '"' << texts[i] << '"';
    *out << "}";
}

template <typename Number> void PrintTo(const Point<Number>& point, std::ostream* out)
{
    *out << "(" << point.x << ", " << point.y << ")";
}
} // namespace juce
