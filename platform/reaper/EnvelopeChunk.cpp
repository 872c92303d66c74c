#include "platform/reaper/EnvelopeChunk.h"

#include "platform/reaper/Guid.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

namespace simreaper
{
namespace
{
std::string number(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto begin = line.find_first_not_of(" \t");
        result.push_back(begin == std::string::npos ? std::string() : line.substr(begin));
    }
    return result;
}

std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> result;
    std::istringstream in(line);
    std::string word;
    while (in >> word)
        result.push_back(word);
    return result;
}

bool parsePoint(const std::vector<std::string>& w, EnvelopePoint& point)
{
    if (w.size() < 3)
        return false;
    try
    {
        point.time = std::stod(w[1]);
        point.value = std::stod(w[2]);
        point.shape = w.size() > 3 ? std::stoi(w[3]) : 0;
    }
    catch (...)
    {
        return false;
    }
    point.rest.clear();
    for (size_t i = 4; i < w.size(); ++i)
        point.rest += (point.rest.empty() ? "" : " ") + w[i];
    return true;
}

int intAt(const std::vector<std::string>& w, size_t index, int fallback)
{
    try
    {
        return index < w.size() ? std::stoi(w[index]) : fallback;
    }
    catch (...)
    {
        return fallback;
    }
}

std::string header(const Envelope& e)
{
    if (e.tag != "PARMENV")
        return "<" + e.tag;
    std::string index = std::to_string(e.param);
    if (!e.paramIdentifier.empty())
        index += ":" + e.paramIdentifier;
    return "<PARMENV " + index + " " + number("%.6f", e.min) + " " + number("%.6f", e.max) + " " +
           number("%.6f", e.defaultValue);
}

// Reads one line of the chunk body into the parsed copy; false for a
// malformed known line.
bool readLine(Envelope& e, const std::vector<std::string>& w, const std::string& line)
{
    const std::string& key = w[0];
    if (key == "EGUID")
        return true; // the envelope keeps its identity
    if (key == "ACT")
    {
        e.active = intAt(w, 1, 1) != 0;
        e.actSecond = intAt(w, 2, -1);
    }
    else if (key == "VIS")
    {
        e.visible = intAt(w, 1, 1) != 0;
        e.ownLane = intAt(w, 2, 1) != 0;
        e.visThird = intAt(w, 3, 1);
    }
    else if (key == "ARM")
        e.armed = intAt(w, 1, 0) != 0;
    else if (key == "LANEHEIGHT")
    {
        e.laneHeight = intAt(w, 1, 0);
        e.laneCompact = intAt(w, 2, 0);
    }
    else if (key == "DEFSHAPE")
        e.defaultShape = line.size() > 9 ? line.substr(9) : std::string("0 -1 -1");
    else if (key == "PT")
    {
        EnvelopePoint point;
        if (!parsePoint(w, point))
            return false;
        e.points.push_back(point);
    }
    else
        e.otherLines.push_back(line);
    return true;
}
} // namespace

std::string renderEnvelopeChunk(const Envelope& e)
{
    std::string out = header(e) + "\n";
    out += "EGUID " + guidToString(e.guid) + "\n";
    out += "ACT " + std::to_string(e.active ? 1 : 0) + " " + std::to_string(e.actSecond) + "\n";
    out += "VIS " + std::to_string(e.visible ? 1 : 0) + " " + std::to_string(e.ownLane ? 1 : 0) +
           " " + std::to_string(e.visThird) + "\n";
    out +=
        "LANEHEIGHT " + std::to_string(e.laneHeight) + " " + std::to_string(e.laneCompact) + "\n";
    out += "ARM " + std::to_string(e.armed ? 1 : 0) + "\n";
    out += "DEFSHAPE " + e.defaultShape + "\n";
    for (const auto& line : e.otherLines)
        out += line + "\n";
    for (const auto& p : e.points)
    {
        out += "PT " + number("%.12f", p.time) + " " + number("%.10f", p.value) + " " +
               std::to_string(p.shape);
        if (!p.rest.empty())
            out += " " + p.rest;
        out += "\n";
    }
    out += ">\n";
    return out;
}

bool applyEnvelopeChunk(Envelope& envelope, const std::string& text)
{
    const auto all = lines(text);
    if (all.empty() || all[0].empty() || all[0][0] != '<')
        return false;
    const auto head = words(all[0].substr(1));
    if (head.empty() || head[0] != envelope.tag)
        return false;

    Envelope parsed = envelope;
    parsed.points.clear();
    parsed.otherLines.clear();
    int depth = 1;
    for (size_t i = 1; i < all.size() && depth > 0; ++i)
    {
        const std::string& line = all[i];
        if (line.empty())
            continue;
        if (depth > 1 || line[0] == '<' || line[0] == '>')
        {
            // Nested blocks (automation items and the like) are kept as they are.
            depth += line[0] == '<' ? 1 : (line[0] == '>' ? -1 : 0);
            if (depth > 0)
                parsed.otherLines.push_back(line);
            continue;
        }
        if (!readLine(parsed, words(line), line))
            return false;
    }
    if (depth != 0)
        return false;
    std::stable_sort(parsed.points.begin(), parsed.points.end(),
                     [](const EnvelopePoint& a, const EnvelopePoint& b)
                     { return a.time < b.time; });
    envelope = parsed;
    return true;
}
} // namespace simreaper
