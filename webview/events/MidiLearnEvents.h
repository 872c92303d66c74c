#pragma once

#include "webview/events/EventFrame.h"

// MIDI learn and clear of macros, parameter mapping mode and the flip of a
// macro's link directions.
namespace page_events
{
// "MACRO_MIDI_LEARN"
void onMacroMidiLearn(EventContext& context, const juce::var& payload);
// "MACRO_MIDI_CLEAR"
void onMacroMidiClear(EventContext& context, const juce::var& payload);
// "MACRO_MAP_CHANGED"
void onMacroMapChanged(EventContext& context, const juce::var& payload);
// "MACRO_FLIP_CHILDREN"
void onMacroFlipChildren(EventContext& context, const juce::var& payload);
} // namespace page_events
