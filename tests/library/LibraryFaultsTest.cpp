// The library as others may leave it: folders locked, so that no file in
// them can be removed, a folder where a new patch's or a theme's file would
// go, and records from a page other than the editor's. What is stored is kept, and
// whatever was asked for and not done, the console says.

#include "support/PageEventProject.h"

#include "editing/library/lfopresets/LfoPresetFiles.h"
#include "editing/library/patches/PatchFiles.h"
#include "editing/library/themes/ThemeEditor.h"
#include "support/ImmutableFolder.h"
#include "support/VarObject.h"
#include "unit/PageScriptRunner.h"

#include <gtest/gtest.h>

namespace
{
using test_support::object;

// An instance whose patch and preset folders start empty.
class LibraryFaults : public PageEventProject
{
protected:
    LibraryFaults() { removeLibrary(); }
    ~LibraryFaults() override { removeLibrary(); }

    void removeLibrary() const
    {
        patchFilesFolderIn(presets()).deleteRecursively();
        lfo_presets::kindFolder(presets(), true).deleteRecursively();
    }

    std::string clearedConsole()
    {
        auto text = sim.console();
        ReaperApi::ShowConsoleMsg("");
        return text;
    }

    juce::File presets() const { return extension.presetsFolder; }
};
} // namespace

TEST_F(LibraryFaults, ADeleteThatCannotRemoveItsFileKeepsItAndTheConsoleNamesTheFile)
{
    send("SAVE_PATCH", object({{"id", "p-1"}, {"name", "Bass"}}));
    const auto patch = patchFilesFolderIn(presets()).getChildFile("Bass.frpatch");
    send("SAVE_THEME_PRESET", object({{"id", "mine"}, {"label", "Mine"}}));
    const auto theme = extension.themeEditor->folder.getChildFile("mine.json");
    const auto preset = lfo_presets::slotFile(presets(), true, 3);
    preset.getParentDirectory().createDirectory();
    ASSERT_TRUE(
        preset.replaceWithText("<Props><Anchor0 x=\"0\" y=\"1\" tension=\"0.5\"/></Props>"));

    const struct
    {
        const char* event;
        juce::var payload;
        juce::File file;
        // The page's answer: nothing, or the preset bank, with the slot
        // still filled.
        bool bankSent;
    } cases[] = {
        {"DELETE_PATCH", object({{"id", "p-1"}}), patch, false},
        {"DELETE_LFO_PRESET", object({{"slotIndex", 3}, {"isEnv", true}}), preset, true},
        {"DELETE_THEME_PRESET", object({{"themeId", "mine"}}), theme, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.event);
        ASSERT_TRUE(c.file.existsAsFile());
        const auto contentBefore = c.file.loadFileAsString();
        clearedConsole();
        page.scripts.clear();
        {
            test_support::ImmutableFolder locked(c.file.getParentDirectory());
            if (!locked.held())
                GTEST_SKIP() << "no folder can be locked here";
            send(c.event, c.payload);
        }
        EXPECT_EQ(c.file.loadFileAsString(), contentBefore);
        EXPECT_EQ(clearedConsole(), "[Quorvel] \"" + c.file.getFullPathName().toStdString() +
                                        "\" was not deleted: it or its folder cannot be changed. "
                                        "The file is kept.\n");
        if (c.bankSent)
        {
            ASSERT_EQ(page.scripts.size(), 1);
            const auto bank = lfo_presets::bank(c.file.getParentDirectory());
            EXPECT_FALSE(bank[3].isVoid());
            EXPECT_EQ(page.scripts[0], lfo_presets::bankScript(bank));
        }
        else
        {
            EXPECT_TRUE(page.scripts.isEmpty());
        }

        // Unlocked, the same delete goes through without a word.
        page.scripts.clear();
        send(c.event, c.payload);
        EXPECT_FALSE(c.file.exists());
        EXPECT_EQ(clearedConsole(), "");
        EXPECT_EQ(page.scripts.size(), 1);
    }
}

// A folder named as a new patch's file would be is passed over as a file of
// that name is: the record goes under the next free name, and the page is
// sent the library with it.
TEST_F(LibraryFaults, ANewPatchPassesOverAFolderInItsWay)
{
    const auto folder = patchFilesFolderIn(presets());
    ASSERT_TRUE(folder.getChildFile("Folder.frpatch").getChildFile("inside").create());
    const auto mine = object({{"id", "p-1"}, {"name", "Folder"}});
    send("SAVE_PATCH", mine);

    EXPECT_TRUE(folder.getChildFile("Folder.frpatch").getChildFile("inside").existsAsFile());
    EXPECT_EQ(juce::JSON::parse(folder.getChildFile("Folder 2.frpatch"))["id"].toString(), "p-1");
    ASSERT_EQ(page.scripts.size(), 1);
    const auto library = page_script::runBase64Reply(page.scripts[0]);
    EXPECT_EQ(library["type"].toString(), "patchesLoaded");
    EXPECT_EQ(juce::JSON::toString(library["value"], true),
              "[" + juce::JSON::toString(mine, true) + "]");
    EXPECT_EQ(clearedConsole(), "");
}

// A folder in the place of a theme's file is kept; the save sends nothing,
// and the console says why.
TEST_F(LibraryFaults, AThemeSaveOverAFolderKeepsItAndSaysSo)
{
    const auto folder = extension.themeEditor->folder.getChildFile("mine.json");
    ASSERT_TRUE(folder.getChildFile("inside").create());
    clearedConsole();
    page.scripts.clear();
    send("SAVE_THEME_PRESET", object({{"id", "mine"}, {"label", "Mine"}}));

    EXPECT_TRUE(page.scripts.isEmpty());
    EXPECT_TRUE(folder.getChildFile("inside").existsAsFile());
    EXPECT_EQ(clearedConsole(), "[Quorvel] \"" + folder.getFullPathName().toStdString() +
                                    "\" was not saved: a folder of that name is in its place. "
                                    "The folder is kept.\n");
    folder.deleteRecursively();
}

// A theme whose id is not text is refused as a whole, with a console line;
// among the factory themes, it is skipped.
TEST_F(LibraryFaults, AThemeWhoseIdIsNotTextIsRefused)
{
    const auto themes = extension.themeEditor->folder;
    const char* const ids[] = {"42", "true", "[\"mine\"]", "{\"id\": \"mine\"}"};
    for (const auto* id : ids)
    {
        SCOPED_TRACE(id);
        clearedConsole();
        page.scripts.clear();
        send("SAVE_THEME_PRESET",
             juce::JSON::parse(juce::String(R"({"label": "Odd", "id": )") + id + "}"));
        EXPECT_TRUE(page.scripts.isEmpty());
        EXPECT_EQ(clearedConsole(), "[Quorvel] A theme was not saved: its \"id\" must be text.\n");
    }
    EXPECT_FALSE(themes.getChildFile("42.json").exists());
    EXPECT_FALSE(themes.getChildFile("true.json").exists());
    EXPECT_FALSE(themes.getChildFile("mine.json").exists());

    send("INIT_FACTORY_THEMES", juce::JSON::parse(R"([{"id": 42}, {"id": "fine"}])"));
    EXPECT_FALSE(themes.getChildFile("42.json").exists());
    EXPECT_TRUE(themes.getChildFile("fine.json").existsAsFile());
    themes.getChildFile("fine.json").deleteFile();
}
