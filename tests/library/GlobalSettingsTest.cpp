// The global settings the page stores and reads back: saved at once, only
// when they change, and returned with "1" and "0" as booleans.

#include "ThemeFixture.h"

#include "extension/settings/ApplicationSettings.h"
#include "editing/library/settings/GlobalSettingsReply.h"

using theme_fixture::oneLine;

namespace
{
juce::File settingsFile()
{
    return juce::File("~/Quorvel/Ferrulo/Ferrulo.settings");
}

// The settings file as it is on disk now: (key, value text) in file order.
juce::StringArray savedEntries()
{
    juce::StringArray entries;
    if (const auto xml = juce::parseXML(settingsFile()))
        for (const auto* value : xml->getChildWithTagNameIterator("VALUE"))
            entries.add(value->getStringAttribute("name") + "=" + value->getStringAttribute("val"));
    return entries;
}

juce::var settingsSeenByPage(const ApplicationSettings& settings)
{
    const auto reply = page_script::runBase64Reply(globalSettingsLoadedScript(settings));
    EXPECT_EQ(reply["type"].toString(), "globalSettingsLoaded") << juce::JSON::toString(reply);
    return reply["value"];
}

class GlobalSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settingsFile().getParentDirectory().deleteRecursively();
        settings = ApplicationSettings::getInstance();
        settings->open();
        ASSERT_NE(settings->userSettings, nullptr);
    }

    void TearDown() override
    {
        settings.reset();
        settingsFile().getParentDirectory().deleteRecursively();
    }

    std::shared_ptr<ApplicationSettings> settings;
};

const char* const seededKeys[] = {
    "global.tagCategories", "global.tagCategoryLabel.music", "global.tagCategoryLabel.soundDesign",
    "global.tags.music",    "global.tags.soundDesign",       "global.tagCategory",
};
} // namespace

TEST_F(GlobalSettingsTest, AFreshFileHoldsTheSeededKeysInOrder)
{
    const auto entries = savedEntries();
    ASSERT_EQ(entries.size(), (int)std::size(seededKeys)) << entries.joinIntoString("\n");
    for (int i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].upToFirstOccurrenceOf("=", false, false), seededKeys[i]);
    EXPECT_EQ(entries[0], "global.tagCategories=music,soundDesign");
    EXPECT_EQ(entries[5], "global.tagCategory=music");
}

// Each value the page may send: what the file holds at once, and what the
// page reads back.
TEST_F(GlobalSettingsTest, ValuesAreStoredAsTextAndOnlyOneAndZeroComeBackAsBooleans)
{
    struct Case
    {
        const char* key;
        juce::var value;
        const char* stored;
        const char* readBack; // as JSON
    };
    const Case cases[] = {
        {"smallGrid", true, "1", "true"},
        {"swapMouseButtons", false, "0", "false"},
        {"autoFlow", 1, "1", "true"},
        {"infoMode", 2, "2", R"("2")"},
        {"zoom", 0.5, "0.5", R"("0.5")"},
        {"tagCategory", "0", "0", "false"},
        {"label", juce::String::fromUTF8("it's \"5\" \xe2\x80\xa8 \xf0\x9f\x8e\x9b\x07"),
         "it's \"5\" \xe2\x80\xa8 \xf0\x9f\x8e\x9b\x07",
         R"("it's \"5\" )"
         "\xe2\x80\xa8 \xf0\x9f\x8e\x9b"
         R"(\u0007")"},
        {"missing", juce::var(), "", R"("")"},
    };

    juce::String expected =
        R"({"tagCategories":"music,soundDesign","tagCategoryLabel.music":"Music",)"
        R"("tagCategoryLabel.soundDesign":"Sound Design",)";
    expected << R"("tags.music":)" << oneLine(settings->userSettings->getValue("global.tags.music"))
             << R"(,"tags.soundDesign":)"
             << oneLine(settings->userSettings->getValue("global.tags.soundDesign"))
             << R"(,"tagCategory":false)";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        settings->setGlobalSetting(c.key, c.value);
        const juce::PropertiesFile onDisk(settingsFile(), ApplicationSettings::storageOptions());
        EXPECT_EQ(onDisk.getValue(juce::String("global.") + c.key, "<absent>"),
                  juce::String::fromUTF8(c.stored))
            << "saved at once";
        if (juce::String(c.key) != "tagCategory")
            expected << ",\"" << c.key << "\":" << juce::String::fromUTF8(c.readBack);
    }
    expected << "}";

    EXPECT_EQ(oneLine(settingsSeenByPage(*settings)), expected);

    // An empty key is stored under the bare prefix.
    settings->setGlobalSetting("", "empty key");
    const juce::PropertiesFile onDisk(settingsFile(), ApplicationSettings::storageOptions());
    EXPECT_EQ(onDisk.getValue("global."), "empty key");
}

TEST_F(GlobalSettingsTest, TheSameValueAgainWritesNothing)
{
    settings->setGlobalSetting("smallGrid", true);
    ASSERT_TRUE(settingsFile().deleteFile());

    settings->setGlobalSetting("smallGrid", true);
    settings->setGlobalSetting("smallGrid", 1);
    settings->setGlobalSetting("smallGrid", "1");
    EXPECT_FALSE(settingsFile().exists()) << "nothing changed, nothing written";

    settings->setGlobalSetting("smallGrid", false);
    EXPECT_EQ(savedEntries().size(), (int)std::size(seededKeys) + 1)
        << "a change saves the whole file";
    EXPECT_TRUE(savedEntries().contains("global.smallGrid=0"));
    EXPECT_FALSE(settings->userSettings->getBoolValue("global.smallGrid"));
}

TEST_F(GlobalSettingsTest, SettingsOutliveTheSettingsObject)
{
    settings->setGlobalSetting("collapsedArcs", true);
    settings.reset();

    const auto reopened = ApplicationSettings::getInstance();
    reopened->open();
    EXPECT_TRUE(reopened->userSettings->getBoolValue("global.collapsedArcs"));
    EXPECT_EQ(settingsSeenByPage(*reopened)["collapsedArcs"], juce::var(true));
}

// Two settings objects on one file stand for two processes, each holding its
// own settings: what one stores is kept by the other's later saves, a key
// both set holds the later value (a value held and not changed since is not
// written over it), and what one holds that the file lost (the file
// deleted) is written back with its next change.
TEST_F(GlobalSettingsTest, ASaveKeepsWhatAnotherProcessStoredMeanwhile)
{
    ApplicationSettings other;
    other.open();
    ASSERT_NE(other.userSettings, nullptr);

    EXPECT_TRUE(settings->setGlobalSetting("fromFirst", "1"));
    EXPECT_TRUE(other.setGlobalSetting("fromOther", "2"));
    settings->setGlobalSetting("smallGrid", true);
    other.setGlobalSetting("smallGrid", false);
    settings->setGlobalSetting("fromFirst", "3");

    juce::StringArray expected;
    for (const auto* key : seededKeys)
        expected.add(juce::String(key) + "=" + settings->userSettings->getValue(key));
    expected.addArray({"global.fromFirst=3", "global.fromOther=2", "global.smallGrid=0"});
    EXPECT_EQ(savedEntries().joinIntoString("\n"), expected.joinIntoString("\n"));

    ASSERT_TRUE(settingsFile().deleteFile());
    settings->setGlobalSetting("afterDeletion", "4");
    expected.removeString("global.fromOther=2");
    expected.set(expected.indexOf("global.smallGrid=0"), "global.smallGrid=1");
    expected.add("global.afterDeletion=4");
    EXPECT_EQ(savedEntries().joinIntoString("\n"), expected.joinIntoString("\n"))
        << "what this one holds is written back";
}
