#pragma once

#include "handlers/events/EventFrame.h"

// Undo and redo, with their effects on the REAPER side.
namespace page_events
{
// "REQUEST_UNDO"
void onRequestUndo(EventContext& context, const juce::var& payload);
// "REQUEST_REDO"
void onRequestRedo(EventContext& context, const juce::var& payload);
// "REQUEST_CLEAR_UNDO_HISTORY"
void onRequestClearUndoHistory(EventContext& context, const juce::var& payload);
} // namespace page_events
