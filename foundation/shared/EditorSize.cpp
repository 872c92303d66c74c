/*
 * Converts between the editor's size and the stored window size, whose height is 53 larger.
 * Storing adds that frame and restoring removes it, so a size within the limits comes back
 * unchanged.
 */
#include "foundation/shared/EditorSize.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/shared/TreeValues.h"

namespace editor_size
{
std::optional<juce::Point<int>> storedWindowSize(const juce::ValueTree& root)
{
    const int width = intProperty(root, IDs::Width);
    const int height = intProperty(root, IDs::Height);
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return juce::Point<int>{width, height};
}

// The limits apply after the frame is taken off: a stored 800 by 120 leaves a height of 67, which
// is raised to 100.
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
    // Both comparisons need the old values, so they must run before Width and Height are
    // overwritten below.
    if (window.x != intProperty(root, IDs::Width))
        root.setProperty(IDs::MaxWidth, window.x, nullptr);
    if (window.y != intProperty(root, IDs::Height))
        root.setProperty(IDs::MaxHeight, window.y, nullptr);
    root.setProperty(IDs::Width, window.x, nullptr);
    root.setProperty(IDs::Height, window.y, nullptr);
}
} // namespace editor_size
