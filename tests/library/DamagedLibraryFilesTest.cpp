// Damaged files in the library's folders (patches, themes, LFO and envelope
// presets): each is left out of its list and named on the console by the
// first reading that meets it in this program run, by no later one while it
// stays as it is, and again once it changes, whichever reading comes then.

#include "ThemeFixture.h"

#include "editing/library/lfopresets/LfoPresetFiles.h"
#include "editing/library/patches/PatchFiles.h"
#include "support/ConsoleLines.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace theme_fixture;

namespace
{
std::string passedOverLine(const juce::File& file, const juce::String& list,
                           const juce::String& item)
{
    return ("[Quorvel] \"" + file.getFullPathName() + "\" is left out of " + list +
            ": it cannot be read as " + item + ". The file is kept.\n")
        .toStdString();
}

std::vector<std::string> sorted(std::vector<std::string> lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}
} // namespace

TEST_F(ThemeFolderTest, EachDamagedLibraryFileIsNamedOncePerContent)
{
    const auto anchors = juce::String("<Props><Anchor0 x=\"0\" y=\"1\" tension=\"0.5\"/></Props>");
    const struct
    {
        const char* folder;
        const char* listName;
        const char* itemName;
        // A file that reads, and what each damaged file holds.
        std::pair<const char*, juce::String> good;
        std::vector<std::pair<const char*, juce::String>> damaged;
        // Files left out without a word.
        std::vector<std::pair<const char*, juce::String>> silent;
        // The listing at start, and a later reading of another kind.
        std::function<void()> readList, readAgain;
    } kinds[] = {
        {"PatchFiles",
         "the patch library",
         "a patch",
         {"Good.frpatch", R"({"id": "p-good", "name": "Good"})"},
         {{"Cut.frpatch", R"({"id": "p-cut", "na)"},
          {"Array.frpatch", "[1, 2]"},
          {"Empty.frpatch", ""}},
         {},
         [this] { return listPatchFiles(presets); },
         // A save reads the folder again too.
         [this] { savePatchFile(presets, record(R"({"id": "p-new", "name": "New"})")); }},
        {"Themes",
         "the themes",
         "a theme",
         {"good.json", R"({"id": "good"})"},
         {{"cut.json", R"({"id": "cu)"}, {"number.json", "42"}},
         {},
         [this] { return oneLine(ThemeEditor(themes).readThemeList()); },
         // Another instance started in the same run.
         [this] { return oneLine(ThemeEditor(themes).readThemeList()); }},
        {"LFO",
         "the LFO presets",
         "a preset",
         {"LFO0.frul", anchors},
         {{"LFO1.frul", "<Props><Anchor0"}, {"LFO2.frul", "{\"json\": true}"}},
         // An empty file is an empty slot; a file outside the bank is never
         // shown, read or not.
         {{"LFO3.frul", ""}, {"LFO40.frul", "<Props"}},
         [this] { return oneLine(lfo_presets::bank(presets.getChildFile("LFO"))); },
         [this] { return oneLine(lfo_presets::bank(presets.getChildFile("LFO"))); }},
        {"ENV",
         "the envelope presets",
         "a preset",
         {"ENV0.frul", anchors},
         {{"ENV1.frul", "<Props><Anchor0 x=\"1\"></Props>"}},
         {},
         [this] { return oneLine(lfo_presets::bank(presets.getChildFile("ENV"))); },
         [this] { return oneLine(lfo_presets::bank(presets.getChildFile("ENV"))); }},
    };
    test_support::ConsoleLines console;
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.folder);
        const auto folder = presets.getChildFile(kind.folder);
        ASSERT_TRUE(folder.createDirectory());
        const auto write = [&folder](const std::pair<const char*, juce::String>& file)
        { ASSERT_TRUE(folder.getChildFile(file.first).replaceWithText(file.second)); };
        write(kind.good);
        std::vector<std::string> expected;
        for (const auto& file : kind.damaged)
        {
            write(file);
            expected.push_back(
                passedOverLine(folder.getChildFile(file.first), kind.listName, kind.itemName));
        }
        for (const auto& file : kind.silent)
            write(file);

        kind.readList();
        EXPECT_EQ(sorted(console.take()), sorted(expected));

        kind.readList();
        kind.readAgain();
        EXPECT_EQ(console.take(), std::vector<std::string>()) << "named again unchanged";

        // Damaged another way: named again, by whichever reading comes next.
        const auto& changed = kind.damaged.front();
        write({changed.first, changed.second + " and more"});
        kind.readAgain();
        EXPECT_EQ(console.take(),
                  std::vector<std::string>{passedOverLine(folder.getChildFile(changed.first),
                                                          kind.listName, kind.itemName)});
        kind.readList();
        EXPECT_EQ(console.take(), std::vector<std::string>());

        // Every file is still there, as it was written.
        for (const auto& file : kind.damaged)
            EXPECT_TRUE(folder.getChildFile(file.first).existsAsFile()) << file.first;
    }
}
