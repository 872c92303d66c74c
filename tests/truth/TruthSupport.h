#pragma once

// What the checker's sources share: JSON objects for payloads, numbers as
// the comparisons print them, the registration of a page event, and the
// simulated REAPER's tracks as a user sees them.

#include "handlers/events/EventRegistry.h"
#include "platform/reaper/Guid.h"
#include "platform/reaper/State.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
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

// A number as the comparisons print it: to nine decimals, well inside the
// tolerance they compare within (sameWithin).
inline juce::String number(double value)
{
    return juce::String(value, 9);
}

// Two numbers are alike within a millionth: what float rounding leaves
// between a value and its restore, and what a text of either rounds away.
// A difference of 1e-5 is a fault all the same.
constexpr double numberTolerance = 1e-6;

// Where the number that starts at `from` ends (`from` when none starts
// there): a decimal ("-0.25", "3", "1e-07") not within a word, so that an
// id's or a GUID's hexadecimal digits stay text.
inline int numberEnd(const juce::String& text, int from)
{
    const auto isWordChar = [&text](int at)
    {
        return at >= 0 && at < text.length() &&
               (juce::CharacterFunctions::isLetterOrDigit(text[at]) || text[at] == '.' ||
                text[at] == '_');
    };
    const auto isDigit = [&text](int at)
    { return at >= 0 && at < text.length() && juce::CharacterFunctions::isDigit(text[at]); };
    if (isWordChar(from - 1))
        return from;
    int at = from;
    if (at < text.length() && text[at] == '-')
        ++at;
    if (!isDigit(at))
        return from;
    while (isDigit(at))
        ++at;
    if (at < text.length() && text[at] == '.' && isDigit(at + 1))
        for (++at; isDigit(at);)
            ++at;
    if (at < text.length() && text[at] == 'e')
    {
        int exponent = at + 1;
        if (exponent < text.length() && (text[exponent] == '-' || text[exponent] == '+'))
            ++exponent;
        if (isDigit(exponent))
            for (at = exponent; isDigit(at);)
                ++at;
    }
    return isWordChar(at) ? from : at;
}

// Two texts alike but for numbers within numberTolerance of each other
// (whole numbers alike only as written). Numbers are compared as what they
// are, not as rounded text: 0.2150649 and 0.2150651 are alike, though
// rounded to five decimals they part.
inline bool sameWithin(const juce::String& a, const juce::String& b)
{
    if (a == b)
        return true;
    int i = 0, k = 0;
    while (i < a.length() && k < b.length())
    {
        const int endA = numberEnd(a, i), endB = numberEnd(b, k);
        if (endA > i && endB > k)
        {
            const auto one = a.substring(i, endA), other = b.substring(k, endB);
            const auto isWhole = [](const juce::String& n)
            { return n.containsOnly("-0123456789"); };
            if (one != other &&
                ((isWhole(one) && isWhole(other)) ||
                 std::abs(one.getDoubleValue() - other.getDoubleValue()) > numberTolerance + 1e-12))
                return false;
            i = endA;
            k = endB;
            continue;
        }
        if (a[i] != b[k])
            return false;
        ++i;
        ++k;
    }
    return i == a.length() && k == b.length();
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

// The lines where `a` and `b` differ (sameWithin), at most `most` pairs, each
// pair labelled; a long line (the document) from a little before where they
// part.
inline juce::String differingLines(const juce::String& a, const juce::String& b,
                                   const juce::String& labelA, const juce::String& labelB, int most)
{
    const auto one = linesOf(a);
    const auto other = linesOf(b);
    juce::String report;
    int shown = 0;
    for (int i = 0; i < std::max(one.size(), other.size()) && shown < most; ++i)
        if (!sameWithin(one[i], other[i]))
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
