#pragma once

// A theme folder of its own for each test (under the test run's temporary
// home), the page's factory themes as it sends them, and the page's reading
// of "themesLoaded".

#include "editing/library/themes/ThemeEditor.h"
#include "unit/PageScriptRunner.h"
#include "pagechannel/protocol/JsonText.h"

#include <gtest/gtest.h>

namespace theme_fixture
{
// The page's 15 factory records in display order, each marked "factory":
// true as the page marks them before sending "INIT_FACTORY_THEMES".
inline juce::var factoryThemes()
{
    const auto records =
        juce::JSON::parse(juce::File(FERRULO_LIBRARY_FIXTURES).getChildFile("factory-themes.json"));
    if (auto* array = records.getArray())
        for (auto& record : *array)
            record.getDynamicObject()->setProperty("factory", true);
    return records;
}

inline juce::var record(const juce::String& jsonText)
{
    return juce::JSON::parse(jsonText);
}

// One-line JSON of a value, for comparing results as text.
inline juce::String oneLine(const juce::var& value)
{
    return json_text::toString(value);
}

// Every file below a folder, as paths relative to it, sorted.
inline juce::StringArray filesBelow(const juce::File& folder)
{
    juce::StringArray paths;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, true, "*"))
        paths.add(file.getRelativePathFrom(folder));
    paths.sort(false);
    return paths;
}

// What the page reads from a "themesLoaded" script: the list, or void when
// the script is not that event or does not decode.
inline juce::var themesSeenByPage(const juce::String& script)
{
    const auto reply = page_script::runBase64Reply(script);
    EXPECT_TRUE(reply.isObject()) << "node could not be run";
    if (reply["type"].toString() != "themesLoaded")
    {
        ADD_FAILURE() << juce::JSON::toString(reply);
        return {};
    }
    return reply["value"];
}

class ThemeFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                   .getNonexistentChildFile("theme-test", "", false);
        ASSERT_TRUE(root.createDirectory());
        presets = root.getChildFile("Presets");
        themes = presets.getChildFile("Themes");
    }

    void TearDown() override { root.deleteRecursively(); }

    void writeFile(const juce::String& name, const juce::String& content)
    {
        const auto file = themes.getChildFile(name);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE(file.replaceWithText(content));
    }

    juce::File root;    // holds the data folder and room outside it
    juce::File presets; // the data folder
    juce::File themes;  // its "Themes" folder, missing until written
};
} // namespace theme_fixture
