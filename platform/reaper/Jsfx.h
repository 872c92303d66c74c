#pragma once

// Reading a JSFX effect's description and sliders, as REAPER does when the
// effect is added.

#include "platform/reaper/Model.h"

#include <optional>
#include <string>
#include <vector>

namespace simreaper
{
struct JsfxDescription
{
    std::string description;      // the "desc:" line
    std::vector<FxParam> sliders; // in slider-number order
};

// The effect's description and sliders. Lines other than "desc:" and
// "sliderN:" are ignored, as are sliders that cannot be read.
JsfxDescription parseJsfx(const std::string& text);

// One "sliderN:..." line (without the "sliderN:" part): default, range, step,
// enumerated labels and name. Nothing for a form the simulator does not read.
std::optional<FxParam> parseSliderDefinition(const std::string& definition);
} // namespace simreaper
