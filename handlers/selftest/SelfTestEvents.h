#pragma once

#include "handlers/events/EventFrame.h"

// Starting a run of the built-in self tests.
namespace page_events
{
// "RUN_JSFX_TESTS"
void onRunJsfxTests(EventContext& context, const juce::var& payload);
} // namespace page_events
