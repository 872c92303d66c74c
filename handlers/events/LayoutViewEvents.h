#pragma once

#include "handlers/events/EventFrame.h"

// Layout and view commands: alignment, collapsing, panels, hover info, keys
// forwarded to REAPER and opening addresses.
namespace page_events
{
// "FORWARD_KEY_TO_REAPER"
void onForwardKeyToReaper(EventContext& context, const juce::var& payload);
// "TOGGLE_EDGES_ON_TOP"
void onToggleEdgesOnTop(EventContext& context, const juce::var& payload);
// "TOGGLE_MOD_TABLE"
void onToggleModTable(EventContext& context, const juce::var& payload);
// "TOGGLE_SLOT_SIDEBAR"
void onToggleSlotSidebar(EventContext& context, const juce::var& payload);
// "TOGGLE_INFO_MODE"
void onToggleInfoMode(EventContext& context, const juce::var& payload);
// "KNOB_INFO_HOVER"
void onKnobInfoHover(EventContext& context, const juce::var& payload);
// "ALIGN_NODES"
void onAlignNodes(EventContext& context, const juce::var& payload);
// "NODE_COLLAPSED_CHANGED"
void onNodeCollapsedChanged(EventContext& context, const juce::var& payload);
// "OPEN_URL"
void onOpenUrl(EventContext& context, const juce::var& payload);
} // namespace page_events
