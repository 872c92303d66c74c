#include "foundation/shared/TypedValueSearch.h"

#include "foundation/shared/NumberText.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace typed_value
{
std::optional<double> readTypedNumber(const juce::String& text)
{
    return number_text::readLeading(text.containsChar('.') ? text
                                                           : text.replaceCharacter(',', '.'));
}

double comparable(double number)
{
    return number == 0.0 && std::signbit(number) ? -std::numeric_limits<double>::denorm_min()
                                                 : number;
}

std::optional<double> readShownNumber(const juce::String& text)
{
    const auto number = readTypedNumber(text);
    if (number && *number == 0.0 && text.trimStart().startsWithChar('-'))
        return -0.0;
    return number;
}

std::optional<double> valueDisplaying(const Display& display, double v)
{
    constexpr int steps = 32;
    std::array<double, steps + 1> sampled{};
    for (int i = 0; i <= steps; ++i)
    {
        const auto number = display(static_cast<double>(i) / steps);
        if (!number)
            return std::nullopt;
        sampled[static_cast<size_t>(i)] = *number;
    }
    if (sampled.front() == sampled.back())
        return std::nullopt;
    // Searched as a rising display: a falling one and v turned round.
    const double sign = sampled.back() > sampled.front() ? 1.0 : -1.0;
    for (int i = 1; i <= steps; ++i)
        if (sign * sampled[static_cast<size_t>(i)] < sign * sampled[static_cast<size_t>(i - 1)])
            return std::nullopt;
    const double target = sign * comparable(v);
    if (sign * sampled.back() < target)
        return 1.0;
    if (sign * sampled.front() >= target)
        return 0.0;

    // Below: a value whose number is below the target; above: one whose
    // number is not, until they are neighbours.
    const auto valueOf = [](std::uint32_t bits) { return (double)std::bit_cast<float>(bits); };
    std::uint32_t below = std::bit_cast<std::uint32_t>(0.0f);
    std::uint32_t above = std::bit_cast<std::uint32_t>(1.0f);
    double belowNumber = sign * sampled.front();
    double aboveNumber = sign * sampled.back();
    while (above - below > 1)
    {
        const std::uint32_t middle = below + (above - below) / 2;
        const auto number = display(valueOf(middle));
        if (!number)
            return std::nullopt;
        if (sign * *number >= target)
        {
            above = middle;
            aboveNumber = sign * *number;
        }
        else
        {
            below = middle;
            belowNumber = sign * *number;
        }
    }
    return aboveNumber - target < target - belowNumber ? valueOf(above) : valueOf(below);
}
} // namespace typed_value
