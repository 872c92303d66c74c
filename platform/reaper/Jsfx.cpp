#include "platform/reaper/Jsfx.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

namespace simreaper
{
namespace
{
std::string trim(const std::string& s)
{
    size_t begin = 0, end = s.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(s[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1])))
        --end;
    return s.substr(begin, end - begin);
}

bool parseNumber(const std::string& text, double& out)
{
    const std::string t = trim(text);
    if (t.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(t.c_str(), &end);
    return end != nullptr && *end == '\0';
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(trim(part));
    return parts;
}

// "sliderN:" at the start of a line: N, and the rest after the colon.
bool sliderNumber(const std::string& line, int& number, std::string& rest)
{
    if (line.compare(0, 6, "slider") != 0)
        return false;
    size_t i = 6;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])))
        ++i;
    if (i == 6 || i >= line.size() || line[i] != ':')
        return false;
    number = std::atoi(line.substr(6, i - 6).c_str());
    rest = line.substr(i + 1);
    return number >= 1;
}
} // namespace

std::optional<FxParam> parseSliderDefinition(const std::string& definition)
{
    // [varname=]default<min,max[,step][{label,label}]>Name
    const auto open = definition.find('<');
    const auto close = definition.find('>', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos)
        return std::nullopt;
    std::string defaultText = definition.substr(0, open);
    if (const auto equals = defaultText.find('='); equals != std::string::npos)
        defaultText = defaultText.substr(equals + 1);
    std::string range = definition.substr(open + 1, close - open - 1);

    FxParam param;
    if (const auto brace = range.find('{'); brace != std::string::npos)
    {
        const auto braceEnd = range.find('}', brace);
        param.labels =
            split(range.substr(brace + 1, braceEnd == std::string::npos ? std::string::npos
                                                                        : braceEnd - brace - 1),
                  ',');
        range = range.substr(0, brace);
    }
    const auto bounds = split(range, ',');
    if (bounds.size() < 2 || !parseNumber(defaultText, param.defaultValue) ||
        !parseNumber(bounds[0], param.min) || !parseNumber(bounds[1], param.max))
        return std::nullopt;
    if (bounds.size() >= 3 && !parseNumber(bounds[2], param.step))
        param.step = 0.0;
    param.name = trim(definition.substr(close + 1));
    if (!param.name.empty() && param.name[0] == '-')
        param.name = param.name.substr(1); // hidden slider
    param.normalized = param.toNormalized(param.defaultValue);
    return param;
}

JsfxDescription parseJsfx(const std::string& text)
{
    JsfxDescription result;
    std::map<int, FxParam> sliders;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, 5, "desc:") == 0 && result.description.empty())
        {
            result.description = trim(line.substr(5));
            continue;
        }
        int number = 0;
        std::string rest;
        if (sliderNumber(line, number, rest))
            if (auto param = parseSliderDefinition(rest))
                sliders.emplace(number, *param);
    }
    for (auto& [number, param] : sliders)
        result.sliders.push_back(param);
    return result;
}
} // namespace simreaper
