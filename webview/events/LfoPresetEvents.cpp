#include "webview/events/LfoPresetEvents.h"

namespace page_events
{
void onSaveLfoPreset(EventContext&, const juce::var&) {}

void onGetLfoThumbs(EventContext&, const juce::var&) {}

void onLfoPresetChanged(EventContext&, const juce::var&) {}

void onDeleteLfoPreset(EventContext&, const juce::var&) {}
} // namespace page_events
