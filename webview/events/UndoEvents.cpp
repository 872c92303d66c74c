#include "webview/events/UndoEvents.h"

namespace page_events
{
void onRequestUndo(EventContext&, const juce::var&) {}

void onRequestRedo(EventContext&, const juce::var&) {}

void onRequestClearUndoHistory(EventContext&, const juce::var&) {}
} // namespace page_events
