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
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimalsFor(step), native);
    std::string result = text;
    if (!unit.empty())
        result += " " + unit;
    return result;
}
} // namespace simreaper
