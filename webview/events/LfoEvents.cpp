#include "webview/events/LfoEvents.h"

namespace page_events
{
void onLfoShapeUpdate(EventContext&, const juce::var&) {}

void onLfoPropChanged(EventContext&, const juce::var&) {}

void onMidiNoteListen(EventContext&, const juce::var&) {}

void onMidiNoteListenStop(EventContext&, const juce::var&) {}

void onEnvCcLearn(EventContext&, const juce::var&) {}

void onSaveMorphSnapshots(EventContext&, const juce::var&) {}

void onEnvCcLearnStop(EventContext&, const juce::var&) {}

void onMorphCcLearn(EventContext&, const juce::var&) {}

void onMorphCcLearnStop(EventContext&, const juce::var&) {}
} // namespace page_events
