#pragma once

#include "handlers/events/EventFrame.h"

// Connections between nodes and deletion of nodes and edges.
namespace page_events
{
// "UPDATE_MOD_CONNECTION"
void onUpdateModConnection(EventContext& context, const juce::var& payload);
// "UPDATE_KNOB_CONNECTION"
void onUpdateKnobConnection(EventContext& context, const juce::var& payload);
// "REQUEST_DELETE_ITEMS"
void onRequestDeleteItems(EventContext& context, const juce::var& payload);
} // namespace page_events
