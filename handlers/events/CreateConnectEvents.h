#pragma once

#include "handlers/events/EventFrame.h"

// Create-and-connect commands: a new link, macro, LFO or knob connected in
// one step.
namespace page_events
{
// "DIRECT_KNOB_CONNECTION"
void onDirectKnobConnection(EventContext& context, const juce::var& payload);
// "ADD_MACRO_AND_CONNECT"
void onAddMacroAndConnect(EventContext& context, const juce::var& payload);
// "ADD_LAST_TOUCHED_AND_CONNECT"
void onAddLastTouchedAndConnect(EventContext& context, const juce::var& payload);
// "ADD_LAST_TOUCHED_AND_CONNECT_CONTROL"
void onAddLastTouchedAndConnectControl(EventContext& context, const juce::var& payload);
// "ADD_LFO_AND_CONNECT"
void onAddLfoAndConnect(EventContext& context, const juce::var& payload);
} // namespace page_events
