/*
 * Converts between the editor's size and the size of the floating window kept in the state tree,
 * which is frameHeight taller. Reading treats the two dimensions as a pair: if either is missing
 * or not positive, there is no stored size. The frame comes off before the editor's limits are
 * applied; storing adds it back and applies no limits.
 */
#include "plugin/editor/EditorSize.h"

namespace editor_size
{
namespace
{
const juce::Identifier widthId{"Width"};
const juce::Identifier heightId{"Height"};
const juce::Identifier maxWidthId{"MaxWidth"};
const juce::Identifier maxHeightId{"MaxHeight"};

int intOf(const juce::ValueTree& root, const juce::Identifier& property)
{
    // A missing property gives a void var, which converts to 0, so callers can't tell absent from
    // zero.
    return static_cast<int>(root.getProperty(property));
}
} // namespace

std::optional<juce::Point<int>> storedWindowSize(const juce::ValueTree& root)
{
    const int width = intOf(root, widthId);
    const int height = intOf(root, heightId);
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return juce::Point<int>{width, height};
}

std::optional<juce::Point<int>> storedEditorSize(const juce::ValueTree& root)
{
    const auto window = storedWindowSize(root);
    if (!window)
        return std::nullopt;
    // "Height" holds the frame too: restoring it unchanged would grow the
    // editor by the frame at every reopening.
    return juce::Point<int>{juce::jlimit(minimumWidth, maximumWidth, window->x),
                            juce::jlimit(minimumHeight, maximumHeight, window->y - frameHeight)};
}

juce::Point<int> windowSizeFor(juce::Point<int> editorSize)
{
    return {editorSize.x, editorSize.y + frameHeight};
}

void storeEditorSize(juce::ValueTree& root, juce::Point<int> editorSize)
{
    const auto window = windowSizeFor(editorSize);
    // Both comparisons need the previous size, so they must stay ahead of the writes to "Width"
    // and "Height" below.
    if (window.x != intOf(root, widthId))
        root.setProperty(maxWidthId, window.x, nullptr);
    if (window.y != intOf(root, heightId))
        root.setProperty(maxHeightId, window.y, nullptr);
    root.setProperty(widthId, window.x, nullptr);
    root.setProperty(heightId, window.y, nullptr);
}
} // namespace editor_size
