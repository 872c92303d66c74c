// The theme and settings events as the page sends them, through the
// registration table into a page host on an instance of its own: what the
// page receives back, and when.

#include "ThemeFixture.h"

#include "support/PageEventProject.h"
#include "editing/library/themes/ThemeEditor.h"

using namespace theme_fixture;

namespace
{
juce::File settingsFolder()
{
    return juce::File("~/Quorvel/Ferrulo");
}

// No settings folder from before the instance is made until the test ends.
struct NoSettings
{
    NoSettings() { settingsFolder().deleteRecursively(); }
    ~NoSettings() { settingsFolder().deleteRecursively(); }
};

// A page host whose instance starts with no settings and no theme files.
class PageEventsTest : private NoSettings, public PageEventProject
{
protected:
    juce::File themes() const { return extension.themeEditor->folder; }
};
} // namespace

TEST_F(PageEventsTest, ThemeStartUpListsTheFolderWritesTheFactoryThemesAndListsAgain)
{
    send("GET_ALL_THEMES", record("{}"));
    ASSERT_EQ(page.scripts.size(), 1);
    EXPECT_EQ(oneLine(themesSeenByPage(page.scripts[0])), "[]");

    send("INIT_FACTORY_THEMES", factoryThemes());
    ASSERT_EQ(page.scripts.size(), 2);
    EXPECT_EQ(themesSeenByPage(page.scripts[1]).size(), 15);
    EXPECT_EQ(filesBelow(themes()).size(), 15);
    EXPECT_TRUE(page.refreshes.isEmpty());

    // The same instance edits a factory theme at once.
    const auto answers =
        call("themeEditorAction", record(R"({"action": "selectTheme", "themeId": "ruby"})"));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].result.hasProperty("themeJson"));
    EXPECT_EQ(page.scripts.size(), 2) << "selecting sends no list";

    // A payload that is not an array writes nothing and still lists.
    send("INIT_FACTORY_THEMES", record(R"({"id": "not-a-list"})"));
    EXPECT_EQ(page.scripts.size(), 3);
    EXPECT_FALSE(themes().getChildFile("not-a-list.json").exists());
}

TEST_F(PageEventsTest, ThemeEditorAnswersOnceAndAfterTheListWhenItSaves)
{
    send("INIT_FACTORY_THEMES", factoryThemes());
    page.scripts.clear();

    struct Case
    {
        const char* what;
        juce::var argument;
        juce::String result; // empty: not compared
        int listed;          // records in the list sent before the answer, -1: none sent
    };
    const Case cases[] = {
        {"no argument", {}, "no result", -1},
        {"editor state", record(R"({"action": "getEditorState"})"),
         R"({"selectedThemeId":"","canUndo":false,"canRedo":false})", -1},
        {"select", record(R"({"action": "selectTheme", "themeId": "ocean"})"), "", -1},
        {"save over a factory theme", record(R"({"action": "save"})"),
         R"({"success":false,"error":"Can't override factory presets"})", 15},
        {"save as a new theme",
         record(R"({"action": "saveAs", "newId": "sea", "newLabel": "Sea"})"),
         R"({"success":true,"newThemeId":"sea"})", 16},
        {"save the new theme", record(R"({"action": "save"})"), R"({"success":true})", 16},
        {"save as a hostile id",
         record(R"({"action": "saveAs", "newId": "../sea", "newLabel": "X"})"),
         R"({"success":false,"error":"Invalid theme id"})", 16},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        page.scripts.clear();
        const auto answers = call("themeEditorAction", c.argument);
        ASSERT_EQ(answers.size(), 1u) << "answered exactly once";
        EXPECT_FALSE(answers[0].result.isUndefined()) << "undefined cannot reach the page";
        if (c.result == "no result")
        {
            EXPECT_TRUE(answers[0].result.isVoid());
        }
        else if (c.result.isNotEmpty())
        {
            EXPECT_EQ(oneLine(answers[0].result), c.result);
        }
        const int sent = c.listed < 0 ? 0 : 1;
        EXPECT_EQ(answers[0].scriptsBefore, sent) << "the list comes before the answer";
        ASSERT_EQ(page.scripts.size(), sent) << "nothing sent after the answer";
        if (sent > 0)
        {
            EXPECT_EQ(themesSeenByPage(page.scripts[0]).size(), c.listed);
        }
    }
    EXPECT_TRUE(themes().getChildFile("sea.json").existsAsFile());
    EXPECT_FALSE(themes().getParentDirectory().getChildFile("sea.json").exists());
}

TEST_F(PageEventsTest, SavedAndDeletedPresetsAreListedOnlyWhenTheFileChanged)
{
    send("INIT_FACTORY_THEMES", factoryThemes());

    struct Case
    {
        const char* event;
        const char* payload;
        int listed; // records in the list sent, -1: nothing sent
    };
    const Case cases[] = {
        {"SAVE_THEME_PRESET", R"({"id": "mine", "label": "Mine", "color": "#010203"})", 16},
        {"SAVE_THEME_PRESET", R"({"id": "", "label": "no id"})", -1},
        {"SAVE_THEME_PRESET", R"({"id": "../../mine", "label": "outside"})", -1},
        {"DELETE_THEME_PRESET", R"({"themeId": "mine"})", 15},
        {"DELETE_THEME_PRESET", R"({"themeId": "mine"})", -1},
        {"DELETE_THEME_PRESET", R"({"themeId": "../Themes/ruby"})", -1},
        {"DELETE_THEME_PRESET", R"({"themeId": "ruby"})", 14},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.event) + " " + c.payload);
        page.scripts.clear();
        send(c.event, record(c.payload));
        if (c.listed < 0)
        {
            EXPECT_TRUE(page.scripts.isEmpty());
            continue;
        }
        ASSERT_EQ(page.scripts.size(), 1);
        EXPECT_EQ(themesSeenByPage(page.scripts[0]).size(), c.listed);
    }
    EXPECT_EQ(filesBelow(settingsFolder().getChildFile("Presets")).size(), 14);
    EXPECT_TRUE(page.refreshes.isEmpty());
}

TEST_F(PageEventsTest, GlobalSettingsAreStoredAndSentBack)
{
    send("SET_GLOBAL_SETTING", record(R"({"key": "smallGrid", "value": true})"));
    send("SET_GLOBAL_SETTING", record(R"({"key": "autoFlow", "value": 2})"));
    EXPECT_TRUE(page.scripts.isEmpty()) << "no reply to a setting";
    const juce::PropertiesFile onDisk(settingsFolder().getChildFile("Ferrulo.settings"),
                                      ApplicationSettings::storageOptions());
    EXPECT_EQ(onDisk.getValue("global.smallGrid"), "1");
    EXPECT_EQ(onDisk.getValue("global.autoFlow"), "2");

    send("GET_GLOBAL_SETTINGS", record("{}"));
    ASSERT_EQ(page.scripts.size(), 1);
    const auto reply = page_script::runBase64Reply(page.scripts[0]);
    ASSERT_EQ(reply["type"].toString(), "globalSettingsLoaded") << juce::JSON::toString(reply);
    const auto& settings = reply["value"];
    EXPECT_EQ(settings["smallGrid"], juce::var(true));
    EXPECT_EQ(settings["autoFlow"], juce::var("2"));
    EXPECT_EQ(settings["tagCategory"], juce::var("music"));
    EXPECT_EQ(settings.getDynamicObject()->getProperties().size(), 8);
}

// A value is refused only when it cannot be written: the settings file with
// it would be larger than any settings file is read back, so the next start
// would set the whole file aside. Nothing is stored and the console says so.
TEST_F(PageEventsTest, ASettingTooLargeToBeReadBackIsNotStoredAndTheConsoleSaysSo)
{
    const auto file = settingsFolder().getChildFile("Ferrulo.settings");
    send("SET_GLOBAL_SETTING", record(R"({"key": "label", "value": "<3,bass"})"));
    const auto before = file.loadFileAsString();
    ASSERT_TRUE(before.contains("val=\"&lt;3,bass\""));

    // Each "<" is written as "&lt;": a quarter of the limit in characters.
    auto* payload = new juce::DynamicObject();
    payload->setProperty("key", "huge");
    payload->setProperty("value", juce::String::repeatedString("<", (16 << 20) + 1));
    send("SET_GLOBAL_SETTING", juce::var(payload));

    EXPECT_EQ(file.loadFileAsString(), before);
    EXPECT_FALSE(extension.appSettings->userSettings->containsKey("global.huge"));
    EXPECT_EQ(sim.console(), "[Quorvel] The setting \"huge\" was not stored: the settings file "
                             "would grow larger than can be read back.\n");
}

// A value whose text would not be its content (an object or a list) is
// refused as a whole: nothing is stored, the file stays as it was, and the
// console says so once for each.
TEST_F(PageEventsTest, AnObjectOrAListIsNotASettingsValue)
{
    const auto file = settingsFolder().getChildFile("Ferrulo.settings");
    send("SET_GLOBAL_SETTING", record(R"({"key": "label", "value": "kept"})"));
    const auto before = file.loadFileAsString();

    const char* const payloads[] = {
        R"({"key": "label", "value": {"a": 1}})",
        R"({"key": "label", "value": [1, "two"]})",
        R"({"key": "fresh", "value": {}})",
        R"({"key": "fresh", "value": []})",
    };
    for (const auto* payload : payloads)
    {
        SCOPED_TRACE(payload);
        ReaperApi::ShowConsoleMsg(""); // clears the console
        page.scripts.clear();
        send("SET_GLOBAL_SETTING", record(payload));
        EXPECT_EQ(file.loadFileAsString(), before);
        const auto key = juce::JSON::parse(payload)["key"].toString();
        EXPECT_EQ(sim.console(), "[Quorvel] The setting \"" + key +
                                     "\" was not stored: an object or a list is not a "
                                     "setting's value.\n");
        // The page, which holds the value already, is sent the settings held.
        ASSERT_EQ(page.scripts.size(), 1);
        const auto reply = page_script::runBase64Reply(page.scripts[0]);
        EXPECT_EQ(reply["type"].toString(), "globalSettingsLoaded");
        EXPECT_EQ(reply["value"]["label"], juce::var("kept"));
        EXPECT_FALSE(reply["value"].hasProperty("fresh"));
    }
    EXPECT_EQ(extension.appSettings->getGlobalSettings()["label"], juce::var("kept"));
    EXPECT_FALSE(extension.appSettings->getGlobalSettings().hasProperty("fresh"));
}
