#pragma once

#include <string>

namespace juce_host
{
// Why no X display could be had for the editor checks (empty when one was).
void setNoDisplayReason(const std::string& reason);
const std::string& noDisplayReason();
} // namespace juce_host
