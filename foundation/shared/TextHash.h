#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string_view>

// A hash of a juce::String over its UTF-8 bytes, for maps that look up many
// ids on every timer tick: one pass of the standard library's byte hash
// instead of the framework's per-character one.
struct TextHash
{
    size_t operator()(const juce::String& text) const noexcept
    {
        return std::hash<std::string_view>{}(std::string_view(text.toRawUTF8()));
    }
};
