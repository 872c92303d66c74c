#pragma once

#include "handlers/events/EventFrame.h"

// The native functions the page calls like asynchronous functions: creating a
// node where the canvas menu was opened, the page's placement of an announced
// node, the editor size and the state tree dump. None of them answers.
namespace page_events
{
// "debugProjectTree" (native function)
void onDebugProjectTree(EventContext& context, const juce::var& payload);
// "resizeExtension" (native function)
void onResizeExtension(EventContext& context, const juce::var& payload);
// "requestAddComponent" (native function)
void onRequestAddComponent(EventContext& context, const juce::var& payload);
// "componentAdded" (native function)
void onComponentAdded(EventContext& context, const juce::var& payload);
} // namespace page_events
