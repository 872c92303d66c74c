#include "library/themes/ThemeEditor.h"

ThemeEditor::ThemeEditor(const juce::File& themesFolder) : folder(themesFolder)
{
    loadThemes();
}

void ThemeEditor::loadThemes()
{
    if (folder == juce::File() || !folder.isDirectory())
        return;

    // Sorted by name so that which of two files with one id wins does not
    // depend on the file system's listing order.
    auto files = folder.findChildFiles(juce::File::findFiles, false, "*.json");
    files.sort();

    for (const auto& file : files)
    {
        const auto record = juce::JSON::parse(file.loadFileAsString());
        if (!record.isObject())
            continue;
        const auto id = record.getProperty("id", {}).toString();
        if (id.isNotEmpty())
            themes[id] = record;
    }
}
