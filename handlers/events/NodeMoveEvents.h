#pragma once

#include "handlers/events/EventFrame.h"

// Node moves and comment membership.
namespace page_events
{
// "NODE_POSITION_CHANGED"
void onNodePositionChanged(EventContext& context, const juce::var& payload);
// "NODE_PARENT_CHANGED_BATCH"
void onNodeParentChangedBatch(EventContext& context, const juce::var& payload);
} // namespace page_events
