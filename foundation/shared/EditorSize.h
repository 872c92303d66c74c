#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <optional>

// The editor's size as the state tree keeps it. The root's "Width" is the
// editor's width and its "Height" the height of REAPER's floating window,
// that is the editor's height plus the window's frame; "MaxWidth" and
// "MaxHeight" follow the last resize that changed them. Written without undo.
namespace editor_size
{
inline constexpr int frameHeight = 53;
inline constexpr int minimumWidth = 225;
inline constexpr int minimumHeight = 100;
inline constexpr int maximumWidth = 3000;
inline constexpr int maximumHeight = 3000;

// The editor size to restore (width, height without the frame), within the
// editor's limits; nothing when "Width" or "Height" is missing or not
// positive.
std::optional<juce::Point<int>> storedEditorSize(const juce::ValueTree& root);

// REAPER's floating window's size as stored: "Width" by "Height"; nothing
// when either is missing or not positive.
std::optional<juce::Point<int>> storedWindowSize(const juce::ValueTree& root);

// The floating window's size for an editor size: the frame added.
juce::Point<int> windowSizeFor(juce::Point<int> editorSize);

// Stores the editor's current size after a resize by the user or the host.
void storeEditorSize(juce::ValueTree& root, juce::Point<int> editorSize);
} // namespace editor_size
