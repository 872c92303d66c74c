#pragma once

#include "handlers/events/EventFrame.h"

// LFO and envelope edits: curve shape, properties, morph snapshots, and
// learning trigger notes and controllers.
namespace page_events
{
// "LFO_SHAPE_UPDATE"
void onLfoShapeUpdate(EventContext& context, const juce::var& payload);
// "LFO_PROP_CHANGED"
void onLfoPropChanged(EventContext& context, const juce::var& payload);
// "MIDI_NOTE_LISTEN"
void onMidiNoteListen(EventContext& context, const juce::var& payload);
// "MIDI_NOTE_LISTEN_STOP"
void onMidiNoteListenStop(EventContext& context, const juce::var& payload);
// "ENV_CC_LEARN"
void onEnvCcLearn(EventContext& context, const juce::var& payload);
// "SAVE_MORPH_SNAPSHOTS"
void onSaveMorphSnapshots(EventContext& context, const juce::var& payload);
// "ENV_CC_LEARN_STOP"
void onEnvCcLearnStop(EventContext& context, const juce::var& payload);
// "MORPH_CC_LEARN"
void onMorphCcLearn(EventContext& context, const juce::var& payload);
// "MORPH_CC_LEARN_STOP"
void onMorphCcLearnStop(EventContext& context, const juce::var& payload);
} // namespace page_events
