// Theme records on disk: the page's factory themes written at each page load,
// single records saved and deleted, the list the page receives, and the map
// slot tracks take their colours from, which follows every change.

#include "ThemeFixture.h"

#include "extension/slots/ThemeColour.h"
#include "foundation/files/ReplaceFile.h"

#include <atomic>
#include <thread>

using namespace theme_fixture;

namespace
{
// The ids of a list of records, in list order.
juce::StringArray idsOf(const juce::var& list)
{
    juce::StringArray ids;
    for (const auto& item : *list.getArray())
        ids.add(item["id"].toString());
    return ids;
}

juce::StringArray mapIds(const ThemeEditor& editor)
{
    juce::StringArray ids;
    for (const auto& [id, record] : editor.themes)
        ids.add(id);
    return ids;
}
} // namespace

TEST_F(ThemeFolderTest, FirstStartWritesTheFactoryThemesAndTheInstanceKnowsThemAtOnce)
{
    ThemeEditor editor(themes);
    EXPECT_TRUE(editor.themes.empty());
    EXPECT_EQ(oneLine(themesSeenByPage(editor.themesLoadedScript())), "[]") << "no folder yet";

    const auto factory = factoryThemes();
    ASSERT_EQ(factory.size(), 15);
    editor.writeFactoryThemes(factory);

    ASSERT_TRUE(themes.isDirectory());
    EXPECT_EQ(filesBelow(themes).size(), 15) << filesBelow(themes).joinIntoString(" ");
    const auto listed = themesSeenByPage(editor.themesLoadedScript());
    ASSERT_EQ(listed.size(), 15);
    juce::StringArray sortedIds = idsOf(factory);
    sortedIds.sort(false);
    EXPECT_EQ(idsOf(listed), sortedIds) << "listed in file-name order";
    for (const auto& sent : *factory.getArray())
    {
        const auto id = sent["id"].toString();
        SCOPED_TRACE(id.toStdString());
        const auto file = themes.getChildFile(id + ".json");
        EXPECT_EQ(file.loadFileAsString(), json_text::toMultiLineString(sent))
            << "written exactly as sent, multi-line";
        EXPECT_EQ(oneLine(listed[sortedIds.indexOf(id)]), oneLine(sent));
    }
    EXPECT_TRUE(themes.getChildFile("ruby.json")
                    .loadFileAsString()
                    .startsWith("{\r\n  \"id\": \"ruby\",\r\n  \"label\": \"Ruby\""));

    // The map follows the files: the first instance colours slot tracks and
    // edits factory themes without being built anew.
    EXPECT_EQ(mapIds(editor), sortedIds);
    EXPECT_EQ(getThemeColour(editor.themes, "ruby"), "#a61735");
    EXPECT_EQ(getThemeColour(editor.themes, "pastel"), "#B5EAD7");
    EXPECT_EQ(getThemeColour(editor.themes, "no-such-theme"), "#888888");
    const auto selected = editor.handleThemeEditorAction(
        record(R"({"action": "selectTheme", "themeId": "cyberpunk"})"));
    EXPECT_TRUE(selected.hasProperty("themeJson"));

    // The next page load writes the factory files again over the user's
    // changes and over a user theme that took a factory id.
    writeFile("ocean.json", R"({"id": "ocean", "label": "My Ocean", "color": "#000001"})");
    writeFile("honey.json", "not json");
    editor.writeFactoryThemes(factory);
    EXPECT_EQ(getThemeColour(editor.themes, "ocean"), "#00bcd4");
    EXPECT_EQ(themes.getChildFile("honey.json").loadFileAsString(),
              json_text::toMultiLineString(factory[4]));
    EXPECT_EQ(filesBelow(themes).size(), 15) << "no temporary file left behind";

    // A later instance reads the same map from the folder.
    ThemeEditor later(themes);
    EXPECT_EQ(mapIds(later), sortedIds);
}

// What the folder holds decides the list and the map: objects are listed, an
// array is listed as one element, anything else is skipped; only objects
// with an id enter the map, the one read last winning.
TEST_F(ThemeFolderTest, ListingAndMapFollowWhatTheFilesHold)
{
    writeFile("a.json", R"({"id": "shared", "label": "A", "color": "#aaaaaa"})");
    writeFile("b.json", R"({"id": "shared", "label": "B", "color": "#bbbbbb"})");
    writeFile("c.json", R"({"label": "no id"})");
    writeFile("d.json", R"([{"id": "in-array"}])");
    writeFile("e.json", "{ not json");
    writeFile("f.json", "42");
    writeFile("g.json", "\"text\"");
    writeFile("h.txt", R"({"id": "wrong-extension"})");
    writeFile("sub/i.json", R"({"id": "in-subfolder"})");

    ThemeEditor editor(themes);
    const auto listed = themesSeenByPage(editor.themesLoadedScript());
    EXPECT_EQ(oneLine(listed), R"([{"id":"shared","label":"A","color":"#aaaaaa"},)"
                               R"({"id":"shared","label":"B","color":"#bbbbbb"},)"
                               R"({"label":"no id"},[{"id":"in-array"}]])");
    EXPECT_EQ(mapIds(editor), juce::StringArray{"shared"});
    EXPECT_EQ(getThemeColour(editor.themes, "shared"), "#bbbbbb");
}

TEST_F(ThemeFolderTest, SavedAndDeletedPresetsReachTheMap)
{
    ThemeEditor editor(themes);
    editor.writeFactoryThemes(factoryThemes());

    // Stored as sent: keys beyond the five, no factory mark needed.
    const auto mine = record(R"({"id": "mine", "color": "#123456", "extra": [1, 2]})");
    EXPECT_TRUE(editor.saveThemePreset(mine));
    EXPECT_EQ(themes.getChildFile("mine.json").loadFileAsString(),
              json_text::toMultiLineString(mine));
    EXPECT_EQ(getThemeColour(editor.themes, "mine"), "#123456");

    for (const auto* payload : {R"({"id": ""})", R"({"label": "no id"})", "[]", "7"})
    {
        SCOPED_TRACE(payload);
        const auto before = filesBelow(root);
        EXPECT_FALSE(editor.saveThemePreset(record(payload)));
        EXPECT_EQ(filesBelow(root), before);
    }

    EXPECT_TRUE(editor.deleteThemePreset(record(R"({"themeId": "mine"})")));
    EXPECT_FALSE(themes.getChildFile("mine.json").exists());
    EXPECT_EQ(getThemeColour(editor.themes, "mine"), "#888888") << "a deleted theme is gone";
    EXPECT_FALSE(editor.deleteThemePreset(record(R"({"themeId": "mine"})"))) << "already gone";
    EXPECT_FALSE(editor.deleteThemePreset(record("{}")));

    // Factory themes are deleted like any other, until the next page load.
    EXPECT_TRUE(editor.deleteThemePreset(record(R"({"themeId": "ruby"})")));
    EXPECT_EQ(editor.themes.count("ruby"), 0u);
    EXPECT_TRUE(
        editor.handleThemeEditorAction(record(R"({"action": "selectTheme", "themeId": "ruby"})"))
            .isVoid());

    // A folder named like a theme file is not a theme to delete.
    themes.getChildFile("folder.json").createDirectory();
    EXPECT_FALSE(editor.deleteThemePreset(record(R"({"themeId": "folder"})")));
    EXPECT_TRUE(themes.getChildFile("folder.json").isDirectory());
}

// Ids become file names only in the page's own form; any other id writes and
// deletes nothing, inside the theme folder or outside it.
TEST_F(ThemeFolderTest, HostileIdsWriteAndDeleteNothing)
{
    const juce::String hostileIds[] = {
        "../x",
        "../../x",
        "..",
        ".",
        "sub/x",
        "sub\\x",
        root.getChildFile("absolute").getFullPathName(),
        "~/x",
        "Upper",
        "dotted.name",
        "white space",
        juce::String::repeatedString("a", 65),
        juce::String::fromUTF8("\xc3\xbc"),
        "x\n",
    };

    ThemeEditor editor(themes);
    editor.writeFactoryThemes(factoryThemes());
    editor.handleThemeEditorAction(record(R"({"action": "selectTheme", "themeId": "ocean"})"));

    // Each id's file, where the id would put it, holds a victim to delete.
    for (const auto& id : hostileIds)
    {
        const auto victim = themes.getChildFile(id + ".json");
        if (victim.isAChildOf(root))
        {
            victim.getParentDirectory().createDirectory();
            victim.replaceWithText("victim");
        }
    }
    const auto before = filesBelow(root);

    for (const auto& id : hostileIds)
    {
        SCOPED_TRACE(id.toStdString());
        const juce::var theme(new juce::DynamicObject());
        theme.getDynamicObject()->setProperty("id", id);
        theme.getDynamicObject()->setProperty("color", "#ffffff");
        const juce::var deletion(new juce::DynamicObject());
        deletion.getDynamicObject()->setProperty("themeId", id);
        const juce::var saveAs(new juce::DynamicObject());
        saveAs.getDynamicObject()->setProperty("action", "saveAs");
        saveAs.getDynamicObject()->setProperty("newId", id);
        saveAs.getDynamicObject()->setProperty("newLabel", "Evil");

        EXPECT_FALSE(editor.saveThemePreset(theme));
        editor.writeFactoryThemes(juce::Array<juce::var>{theme});
        EXPECT_FALSE(editor.deleteThemePreset(deletion));
        EXPECT_EQ(oneLine(editor.handleThemeEditorAction(saveAs)),
                  R"({"success":false,"error":"Invalid theme id"})");
        EXPECT_EQ(editor.themes.count(id), 0u);
    }
    EXPECT_EQ(filesBelow(root), before);
    EXPECT_EQ(editor.selectedThemeId, "ocean");

    // The longest id the page's form allows is still a theme.
    const auto longest = juce::String::repeatedString("a", 64);
    EXPECT_TRUE(editor.saveThemePreset(record(R"({"id": ")" + longest + R"("})")));
    EXPECT_TRUE(themes.getChildFile(longest + ".json").existsAsFile());
}

// A file is replaced whole or not at all.
TEST_F(ThemeFolderTest, FilesAreReplacedWholeThroughATemporaryFile)
{
    themes.createDirectory();
    const auto file = themes.getChildFile("t.json");
    ASSERT_TRUE(file.replaceWithText("a much longer earlier content"));
    EXPECT_TRUE(replaceFileContent(file, "short"));
    EXPECT_EQ(file.loadFileAsString(), "short");

    const auto folderInTheWay = themes.getChildFile("busy.json");
    folderInTheWay.getChildFile("inside").create();
    EXPECT_FALSE(replaceFileContent(folderInTheWay, "content"));
    EXPECT_TRUE(folderInTheWay.getChildFile("inside").existsAsFile());

    EXPECT_FALSE(replaceFileContent(themes.getChildFile("missing/t.json"), "content"));
    EXPECT_EQ(filesBelow(themes), (juce::StringArray{"busy.json/inside", "t.json"}))
        << "no temporary file left behind";
}

// A write stopped after its hidden temporary file was written and before the
// move leaves that file beside the record's file. No reader lists it; the
// next read or write of the folder deletes it; other files stay, those whose
// names look like a temporary file of another form among them (a theme
// saved as "mine" leaves the user's "mine_temp1.json" alone).
TEST_F(ThemeFolderTest, AWritesLeftoverTemporaryFileIsNeverListedAndGoesAtTheNextReadOrWrite)
{
    themes.createDirectory();
    const auto write = [this](const char* name, const char* id)
    {
        ASSERT_TRUE(themes.getChildFile(name).replaceWithText(
            json_text::toMultiLineString(record(R"({"id": ")" + juce::String(id) + R"("})"))));
    };
    write("mine.json", "mine");
    write("notes.txt", "notes");
    write(".mine.json", "hidden");
    write("mine_temp1.json", "temp1");
    write(".mine_temp5e0c11ab.json", "temp2");
    const auto leftover = [&write] { write(".mine.json.5e0c11ab00f3d2a4.tmp", "mine"); };
    const juce::StringArray usersFiles{".mine.json", ".mine_temp5e0c11ab.json", "mine.json",
                                       "mine_temp1.json", "notes.txt"};
    const juce::StringArray listed{"hidden", "mine", "temp1", "temp2"};
    const auto sorted = [](juce::StringArray ids)
    {
        ids.sort(false);
        return ids;
    };

    leftover();
    ThemeEditor editor(themes);
    EXPECT_EQ(mapIds(editor), listed);
    EXPECT_EQ(filesBelow(themes), usersFiles);

    leftover();
    EXPECT_EQ(sorted(idsOf(themesSeenByPage(editor.themesLoadedScript()))), listed);
    EXPECT_EQ(filesBelow(themes), usersFiles);

    leftover();
    EXPECT_TRUE(editor.writeThemeFile(record(R"({"id": "mine", "label": "Mine"})")));
    EXPECT_EQ(filesBelow(themes), usersFiles);
    EXPECT_TRUE(editor.saveThemePreset(record(R"({"id": "mine", "label": "Again"})")));
    EXPECT_EQ(filesBelow(themes), usersFiles);
    EXPECT_EQ(sorted(idsOf(themesSeenByPage(editor.themesLoadedScript()))), listed);
}

TEST(TemporaryFileNames, OnlyTheFormAWriteLeavesCounts)
{
    const struct
    {
        const char* name;
        bool temporary;
    } names[] = {
        {".Bass.frpatch.3f2a91c0e5d4b7a6.tmp", true},
        {".Bass.frpatch.0000000000000000.tmp", true},
        {".a.b.json.ffffffffffffffff.tmp", true},
        {".LFO3.frul.0123456789abcdef.tmp", true},
        {".~x.0123456789abcdef.tmp", true},
        {".Bass.frpatch.3f2a91c0e5d4b7a.tmp", false}, // fifteen digits
        {".Bass.frpatch.3f2a91c0e5d4b7a6b.tmp", false},
        {".Bass.frpatch.3F2A91C0E5D4B7A6.tmp", false},
        {".Bass.frpatch.3f2a91c0e5d4b7g6.tmp", false},
        {"Bass.frpatch.3f2a91c0e5d4b7a6.tmp", false}, // not hidden
        {".3f2a91c0e5d4b7a6.tmp", false},             // written for no file
        {".Bass.frpatch.3f2a91c0e5d4b7a6.TMP", false},
        {".Bass.frpatch.3f2a91c0e5d4b7a6", false},
        // The forms of earlier versions and of the framework's writer are
        // names a user may give a file.
        {".Bass_temp3f2a91c0.frpatch", false},
        {"Riser_temp1.frpatch", false},
        {"Riser_tempfade.frpatch", false},
        {".beat_temp2.frpatch", false},
        {"Ferrulo_temp1a2b.settings", false},
        {".", false},
    };
    for (const auto& n : names)
        EXPECT_EQ(isTemporaryFileName(n.name), n.temporary) << n.name;
}

// The temporary files of one file go, of no other, and no file of another
// form.
TEST_F(ThemeFolderTest, TheTemporaryFilesOfOneFileGoAndNothingElse)
{
    themes.createDirectory();
    for (const auto* name :
         {"Ferrulo.settings", ".Ferrulo.settings.1a2b3c4d5e6f7a8b.tmp",
          ".Ferrulo.settings.0000000000000000.tmp", "Ferrulo_temp1a2b.settings",
          ".Ferrulo_temp3c.settings", ".Ferrulo.settings.damaged.1a2b3c4d5e6f7a8b.tmp",
          ".Other.settings.1a2b3c4d5e6f7a8b.tmp", ".Ferrulo.settings.1a2b.tmp",
          "Ferrulo.settings.damaged"})
        ASSERT_TRUE(themes.getChildFile(name).replaceWithText("x"));
    removeTemporaryFilesOf(themes.getChildFile("Ferrulo.settings"));
    EXPECT_EQ(filesBelow(themes),
              juce::StringArray(
                  ".Ferrulo.settings.1a2b.tmp", ".Ferrulo.settings.damaged.1a2b3c4d5e6f7a8b.tmp",
                  ".Ferrulo_temp3c.settings", ".Other.settings.1a2b3c4d5e6f7a8b.tmp",
                  "Ferrulo.settings", "Ferrulo.settings.damaged", "Ferrulo_temp1a2b.settings"));
}

// A listing while another thread of this process writes into the folder
// leaves the temporary file being written alone, so every write reaches its
// move.
TEST_F(ThemeFolderTest, AListingLeavesATemporaryFileBeingWrittenAlone)
{
    themes.createDirectory();
    const auto file = themes.getChildFile("big.json");
    const auto text = "[\"" + juce::String::repeatedString("x", 4 << 20) + "\"]";
    std::atomic<bool> writing{true};
    int failed = 0;
    std::thread writer(
        [&]
        {
            for (int i = 0; i < 20; ++i)
                if (!replaceFileContent(file, text))
                    ++failed;
            writing = false;
        });
    int listings = 0;
    while (writing)
    {
        for (const auto& listed : savedFilesIn(themes, "*.json"))
            EXPECT_EQ(listed, file);
        ++listings;
    }
    writer.join();
    EXPECT_EQ(failed, 0) << "after " << listings << " listings";
    EXPECT_EQ(filesBelow(themes), juce::StringArray("big.json"));
}
