#pragma once

#include "handlers/events/EventFrame.h"

// The canvas viewport of the selected slot.
namespace page_events
{
// "VIEWPORT_CHANGED"
void onViewportChanged(EventContext& context, const juce::var& payload);
} // namespace page_events
