#pragma once

#include "handlers/events/EventFrame.h"

// The patch library (list, save, delete, capture, load, folder), the node
// clipboard and the host's selected tracks.
namespace page_events
{
// "GET_ALL_PATCHES"
void onGetAllPatches(EventContext& context, const juce::var& payload);
// "SAVE_PATCH"
void onSavePatch(EventContext& context, const juce::var& payload);
// "SAVE_PATCH_PREVIEW"
void onSavePatchPreview(EventContext& context, const juce::var& payload);
// "DELETE_PATCH"
void onDeletePatch(EventContext& context, const juce::var& payload);
// "CAPTURE_PATCH_DATA"
void onCapturePatchData(EventContext& context, const juce::var& payload);
// "LOAD_PATCH_DATA"
void onLoadPatchData(EventContext& context, const juce::var& payload);
// "OPEN_PATCH_FOLDER"
void onOpenPatchFolder(EventContext& context, const juce::var& payload);
// "GET_SELECTED_TRACKS"
void onGetSelectedTracks(EventContext& context, const juce::var& payload);
// "COPY_NODES"
void onCopyNodes(EventContext& context, const juce::var& payload);
// "PASTE_NODES"
void onPasteNodes(EventContext& context, const juce::var& payload);
} // namespace page_events
