#include "webview/events/CreateConnectEvents.h"

namespace page_events
{
void onDirectKnobConnection(EventContext&, const juce::var&) {}

void onAddMacroAndConnect(EventContext&, const juce::var&) {}

void onAddLastTouchedAndConnect(EventContext&, const juce::var&) {}

void onAddLastTouchedAndConnectControl(EventContext&, const juce::var&) {}

void onAddLfoAndConnect(EventContext&, const juce::var&) {}
} // namespace page_events
