#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <map>

// The theme store of one instance: every theme record found in the theme
// folder when the instance was built, and the state of the theme editor.
class ThemeEditor
{
public:
    // Reads every "*.json" file directly inside `themesFolder`. Writes nothing.
    explicit ThemeEditor(const juce::File& themesFolder);

    juce::File folder;
    // Theme id (exact, case-sensitive) to its record, a JSON object.
    std::map<juce::String, juce::var> themes;
    juce::String selectedThemeId;
    juce::ValueTree workingTheme;
    juce::UndoManager undoManager;

private:
    void loadThemes();

    JUCE_DECLARE_NON_COPYABLE(ThemeEditor)
};
