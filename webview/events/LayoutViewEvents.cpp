#include "webview/events/LayoutViewEvents.h"

namespace page_events
{
void onForwardKeyToReaper(EventContext&, const juce::var&) {}

void onToggleEdgesOnTop(EventContext&, const juce::var&) {}

void onToggleModTable(EventContext&, const juce::var&) {}

void onToggleSlotSidebar(EventContext&, const juce::var&) {}

void onToggleInfoMode(EventContext&, const juce::var&) {}

void onKnobInfoHover(EventContext&, const juce::var&) {}

void onAlignNodes(EventContext&, const juce::var&) {}

void onNodeCollapsedChanged(EventContext&, const juce::var&) {}

void onOpenUrl(EventContext&, const juce::var&) {}
} // namespace page_events
