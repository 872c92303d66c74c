#include "platform/reaper/Model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace simreaper
{
double FxParam::toNative(double n) const
{
    n = std::clamp(n, 0.0, 1.0);
    if (scale == Scale::Logarithmic && min > 0.0 && max > min)
        return min * std::pow(max / min, n);
    return min + n * (max - min);
}

double FxParam::toNormalized(double native) const
{
    if (max == min)
        return 0.0;
    native = std::clamp(native, std::min(min, max), std::max(min, max));
    if (scale == Scale::Logarithmic && min > 0.0 && max > min)
        return std::log(native / min) / std::log(max / min);
    return (native - min) / (max - min);
}

namespace
{
int decimalsFor(double step)
{
    if (step <= 0.0)
        return 2;
    return std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 6);
}
// Three significant digits of a number below 1000.
std::string threeDigits(double value)
{
    const double size = std::abs(value);
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", size < 9.995 ? 2 : size < 99.95 ? 1 : 0, value);
    return text;
}

// A whole number with a comma between each group of three digits.
std::string grouped(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.0f", value);
    std::string digits = text;
    const size_t start = digits.front() == '-' ? 1 : 0;
    for (auto at = static_cast<long>(digits.size()) - 3; at > static_cast<long>(start); at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits;
}
} // namespace

std::string FxParam::format(double normalizedValue) const
{
    const double native = toNative(normalizedValue);
    if (!labels.empty())
    {
        const auto index = static_cast<long>(std::lround(native - min));
        if (index >= 0 && index < static_cast<long>(labels.size()))
            return labels[static_cast<size_t>(index)];
    }
    std::string number;
    std::string shownUnit = unit;
    switch (style)
    {
    case Style::threeDigits:
        if (std::abs(native) >= 999.5 && !thousandUnit.empty())
        {
            number = threeDigits(native / 1000.0);
            shownUnit = thousandUnit;
        }
        else
            number = threeDigits(native);
        break;
    case Style::groupedWhole:
        number = grouped(native);
        break;
    case Style::plain:
    case Style::unicodeMinus:
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%.*f", decimalsFor(step), native);
        number = text;
        if (style == Style::unicodeMinus && number.front() == '-')
            number = "\u2212" + number.substr(1);
    }
    }
    if (!shownUnit.empty())
        number += " " + shownUnit;
    return number;
}
} // namespace simreaper
