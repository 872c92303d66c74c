#pragma once

// What the checker's sources share: JSON objects for payloads, numbers as
// the comparisons print them, the registration of a page event, and the
// simulated REAPER's tracks as a user sees them.

#include "handlers/events/EventRegistry.h"
#include "platform/reaper/Guid.h"
#include "platform/reaper/State.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace truth
{
inline juce::var object(std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [key, value] : properties)
        o->setProperty(key, value);
    return juce::var(o);
}

inline juce::String number(double value)
{
    return juce::String(value, 5);
}

inline const PageEventEntry* entryOf(const juce::String& name)
{
    for (const auto& entry : pageEventTable())
        if (name == entry.name)
            return &entry;
    return nullptr;
}

inline juce::StringArray linesOf(const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines(text);
    return lines;
}

// The lines where `a` and `b` differ, at most `most` pairs, each pair
// labelled; a long line (the document) from a little before where they part.
inline juce::String differingLines(const juce::String& a, const juce::String& b,
                                   const juce::String& labelA, const juce::String& labelB, int most)
{
    const auto one = linesOf(a);
    const auto other = linesOf(b);
    juce::String report;
    int shown = 0;
    for (int i = 0; i < std::max(one.size(), other.size()) && shown < most; ++i)
        if (one[i] != other[i])
        {
            int from = 0;
            while (from < one[i].length() && one[i][from] == other[i][from])
                ++from;
            from = std::max(0, from - 160);
            const auto cut = [from](const juce::String& line) {
                return (from > 0 ? juce::String("...") : juce::String()) +
                       line.substring(from, from + 480);
            };
            report << labelA << cut(one[i]) << "\n" << labelB << cut(other[i]) << "\n";
            ++shown;
        }
    return report;
}

// The live tracks of a project in the order REAPER lists them.
inline std::vector<simreaper::Track*> liveTracks(simreaper::Project* project)
{
    std::vector<simreaper::Track*> tracks;
    if (project != nullptr)
        for (auto* track : project->tracks)
            if (track->alive)
                tracks.push_back(track);
    return tracks;
}

// The live effects of a chain in order.
inline std::vector<simreaper::Fx*> liveFx(const simreaper::FxChain& chain)
{
    std::vector<simreaper::Fx*> fx;
    for (auto* one : chain.fx)
        if (one->alive)
            fx.push_back(one);
    return fx;
}
} // namespace truth
