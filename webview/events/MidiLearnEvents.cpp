#include "webview/events/MidiLearnEvents.h"

namespace page_events
{
void onMacroMidiLearn(EventContext&, const juce::var&) {}

void onMacroMidiClear(EventContext&, const juce::var&) {}

void onMacroMapChanged(EventContext&, const juce::var&) {}

void onMacroFlipChildren(EventContext&, const juce::var&) {}
} // namespace page_events
