#pragma once

#include "handlers/events/EventFrame.h"

// LFO and envelope preset files: store, load, delete and the preset bank.
namespace page_events
{
// "SAVE_LFO_PRESET"
void onSaveLfoPreset(EventContext& context, const juce::var& payload);
// "GET_LFO_THUMBS"
void onGetLfoThumbs(EventContext& context, const juce::var& payload);
// "LFO_PRESET_CHANGED"
void onLfoPresetChanged(EventContext& context, const juce::var& payload);
// "DELETE_LFO_PRESET"
void onDeleteLfoPreset(EventContext& context, const juce::var& payload);
} // namespace page_events

// Sends the page the bank of LFO (isEnv false) or envelope presets read
// from the preset files ("LFO_PRESET_BANK_UPDATE").
void sendLfoPresetBank(EventContext& context, bool isEnv);
