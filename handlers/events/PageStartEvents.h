#pragma once

#include "handlers/events/EventFrame.h"

// Page start, text-field focus and clearing the canvas.
namespace page_events
{
// "TEXT_INPUT_FOCUS"
void onTextInputFocus(EventContext& context, const juce::var& payload);
// "TEXT_INPUT_BLUR"
void onTextInputBlur(EventContext& context, const juce::var& payload);
// "REACT_READY"
void onReactReady(EventContext& context, const juce::var& payload);
// "CLEAR_CANVAS"
void onClearCanvas(EventContext& context, const juce::var& payload);
} // namespace page_events
