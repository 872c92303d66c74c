#pragma once

#include "handlers/events/EventFrame.h"

// Value edits: knob and macro values dragged or typed, labels, the values the
// page asks for, and the grab and release that make one drag one undo step.
namespace page_events
{
// "REACT_PARAM_CHANGED"
void onReactParamChanged(EventContext& context, const juce::var& payload);
// "KNOB_VALUE_TEXT_INPUT"
void onKnobValueTextInput(EventContext& context, const juce::var& payload);
// "REQUEST_FACING_VALUE"
void onRequestFacingValue(EventContext& context, const juce::var& payload);
// "REQUEST_TARGET_VALUE"
void onRequestTargetValue(EventContext& context, const juce::var& payload);
// "REQUEST_LFO_MOD_VALUES"
void onRequestLfoModValues(EventContext& context, const juce::var& payload);
// "MACRO_LABEL_CHANGED"
void onMacroLabelChanged(EventContext& context, const juce::var& payload);
// "KNOB_LABEL_CHANGED"
void onKnobLabelChanged(EventContext& context, const juce::var& payload);
// "PARAM_EDIT_STARTED"
void onParamEditStarted(EventContext& context, const juce::var& payload);
// "PARAM_EDIT_ENDED"
void onParamEditEnded(EventContext& context, const juce::var& payload);
} // namespace page_events
