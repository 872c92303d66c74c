#include "library/patches/PatchEvents.h"

namespace page_events
{
void onGetAllPatches(EventContext&, const juce::var&) {}

void onSavePatch(EventContext&, const juce::var&) {}

void onDeletePatch(EventContext&, const juce::var&) {}

void onCapturePatchData(EventContext&, const juce::var&) {}

void onLoadPatchData(EventContext&, const juce::var&) {}

void onOpenPatchFolder(EventContext&, const juce::var&) {}

void onGetSelectedTracks(EventContext&, const juce::var&) {}

void onCopyNodes(EventContext&, const juce::var&) {}

void onPasteNodes(EventContext&, const juce::var&) {}
} // namespace page_events
