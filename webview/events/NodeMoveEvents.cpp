#include "webview/events/NodeMoveEvents.h"

namespace page_events
{
void onNodePositionChanged(EventContext&, const juce::var&) {}

void onNodeParentChangedBatch(EventContext&, const juce::var&) {}
} // namespace page_events
