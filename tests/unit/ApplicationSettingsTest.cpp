#include "extension/settings/ApplicationSettings.h"
#include "extension/instance/Extension.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

// The test run's home is a fresh temporary folder (see the test main), so
// these tests own the settings folder under it.
namespace
{
juce::File settingsFolder()
{
    return juce::File("~/Quorvel/Ferrulo");
}

juce::File settingsFile()
{
    return settingsFolder().getChildFile("Ferrulo.settings");
}

const char* const tagKeys[] = {
    "global.tagCategories", "global.tagCategoryLabel.music", "global.tagCategoryLabel.soundDesign",
    "global.tags.music",    "global.tags.soundDesign",       "global.tagCategory",
};

// The values as the file on disk holds them now.
std::unique_ptr<juce::PropertiesFile> readSavedFile()
{
    return std::make_unique<juce::PropertiesFile>(settingsFile(),
                                                  ApplicationSettings::storageOptions());
}

void writeSettingsFile(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    auto file = readSavedFile();
    for (const auto& [key, value] : entries)
        file->setValue(key, value);
    ASSERT_TRUE(file->save());
}

class ApplicationSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(ApplicationSettings::getInstance().use_count(), 1)
            << "an earlier test left a settings holder alive";
        settingsFolder().deleteRecursively();
    }

    void TearDown() override { settingsFolder().deleteRecursively(); }
};
} // namespace

TEST_F(ApplicationSettingsTest, FirstInstanceSeedsTagsAndSavesAtOnce)
{
    Extension first;

    ASSERT_TRUE(settingsFile().existsAsFile()) << "saved at once, not after the save delay";
    EXPECT_EQ(first.appSettings->userSettings->getFile(), settingsFile());
    EXPECT_TRUE(settingsFolder().getChildFile("Presets").isDirectory());
    EXPECT_EQ(first.presetsFolder, settingsFolder().getChildFile("Presets"));
    EXPECT_NE(juce::parseXML(settingsFile()), nullptr) << "stored as XML";

    const auto saved = readSavedFile();
    EXPECT_EQ(saved->getValue("global.tagCategories"), "music,soundDesign");
    EXPECT_EQ(saved->getValue("global.tagCategoryLabel.music"), "Music");
    EXPECT_EQ(saved->getValue("global.tagCategoryLabel.soundDesign"), "Sound Design");
    EXPECT_EQ(saved->getValue("global.tagCategory"), "music");
    const auto music = juce::StringArray::fromTokens(saved->getValue("global.tags.music"), ",", "");
    const auto design =
        juce::StringArray::fromTokens(saved->getValue("global.tags.soundDesign"), ",", "");
    EXPECT_EQ(music.size(), 39);
    EXPECT_EQ(music[0], "filter");
    EXPECT_EQ(music[38], "phaser");
    EXPECT_EQ(design.size(), 37);
    EXPECT_EQ(design[0], "ambience");
    EXPECT_EQ(design[36], "reverb");
    EXPECT_FALSE(saved->getValue("global.tags.music").containsChar(' '));

    // A second instance shares the object and finds the tags in place.
    first.appSettings->userSettings->setValue("global.tags.music", "mine");
    Extension second;
    EXPECT_EQ(second.appSettings, first.appSettings);
    EXPECT_EQ(second.appSettings->userSettings->getValue("global.tags.music"), "mine");
}

TEST_F(ApplicationSettingsTest, SeedingDependsOnlyOnTheCategoriesKey)
{
    // An expected void value means the key must be absent.
    struct Case
    {
        const char* what;
        std::initializer_list<std::pair<const char*, const char*>> stored;
        std::map<juce::String, juce::var> expected;
    };
    const Case cases[] = {
        {"categories present, even empty: other tag keys stay as they are, missing ones missing",
         {{"global.tagCategories", ""}, {"global.tagCategoryLabel.music", "Mine"}},
         {{"global.tagCategories", ""},
          {"global.tagCategoryLabel.music", "Mine"},
          {"global.tagCategory", {}}}},
        {"categories absent: all six keys get the defaults, other settings are kept",
         {{"global.tagCategoryLabel.music", "Mine"},
          {"global.tagCategory", "soundDesign"},
          {"global.smallGrid", "1"}},
         {{"global.tagCategories", "music,soundDesign"},
          {"global.tagCategoryLabel.music", "Music"},
          {"global.tagCategoryLabel.soundDesign", "Sound Design"},
          {"global.tagCategory", "music"},
          {"global.smallGrid", "1"}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        settingsFolder().deleteRecursively();
        writeSettingsFile(c.stored);
        {
            Extension extension;
            EXPECT_TRUE(settingsFolder().getChildFile("Presets").isDirectory());
        }
        const auto saved = readSavedFile();
        for (const auto& [key, value] : c.expected)
        {
            if (value.isVoid())
                EXPECT_FALSE(saved->containsKey(key)) << key;
            else
                EXPECT_EQ(saved->getValue(key), value.toString()) << key;
        }
    }
}

TEST_F(ApplicationSettingsTest, ObjectLivesWhileAnInstanceHoldsItAndIsRebuiltFromTheFile)
{
    std::weak_ptr<ApplicationSettings> firstObject;
    {
        auto first = std::make_unique<Extension>();
        auto second = std::make_unique<Extension>();
        EXPECT_EQ(first->appSettings.get(), second->appSettings.get());
        firstObject = first->appSettings;

        first.reset();
        EXPECT_FALSE(firstObject.expired()) << "the second instance still holds it";
        // Left for the save delay; destroying the object must save it.
        second->appSettings->userSettings->setValue("global.smallGrid", true);
    }
    EXPECT_TRUE(firstObject.expired());

    Extension third;
    EXPECT_TRUE(third.appSettings->userSettings->getBoolValue("global.smallGrid"));
    for (const auto* key : tagKeys)
        EXPECT_TRUE(third.appSettings->userSettings->containsKey(key)) << key;
}

TEST_F(ApplicationSettingsTest, GetInstanceIsSafeFromManyThreads)
{
    constexpr int threadCount = 8;
    std::vector<std::shared_ptr<ApplicationSettings>> results(threadCount);
    auto holder = ApplicationSettings::getInstance();
    {
        std::vector<std::unique_ptr<juce::Thread>> threads;
        for (int i = 0; i < threadCount; ++i)
        {
            struct Getter : juce::Thread
            {
                explicit Getter(std::shared_ptr<ApplicationSettings>& slot)
                    : juce::Thread("getter"), result(slot)
                {
                }
                void run() override { result = ApplicationSettings::getInstance(); }
                std::shared_ptr<ApplicationSettings>& result;
            };
            threads.push_back(std::make_unique<Getter>(results[(size_t)i]));
            threads.back()->startThread();
        }
        for (auto& thread : threads)
            thread->stopThread(5000);
    }
    for (const auto& result : results)
        EXPECT_EQ(result.get(), holder.get());
}

// A settings file the reader refuses never reaches the framework's parser:
// it is kept beside as "Ferrulo.settings.damaged", byte for byte, and the
// settings start empty, so the defaults are written in its place.
TEST_F(ApplicationSettingsTest, AnUnreadableFileIsKeptBesideAndTheDefaultsWrittenInItsPlace)
{
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a damaged recursive entity",
         "<?xml version=\"1.0\"?><!DOCTYPE P [<!ENTITY a b&a;&a;\">]><PROPERTIES><VALUE "
         "name=\"global.a\" val=\"&a;\"/></PROPERTIES>"},
        {"deep nesting", "<PROPERTIES><VALUE name=\"global.a\">" +
                             juce::String::repeatedString("<a>", 100000).toStdString() +
                             juce::String::repeatedString("</a>", 100000).toStdString() +
                             "</VALUE></PROPERTIES>"},
        {"not UTF-8", "<PROPERTIES><VALUE name=\"global.a\" val=\"\xff\"/></PROPERTIES>"},
        {"cut short", "<PROPERTIES><VALUE name=\"global.a\" val=\"1\"/></PROPERT"},
        {"another document", "<Ferrulo><VALUE name=\"global.a\" val=\"1\"/></Ferrulo>"},
        {"text before an element in a value",
         "<PROPERTIES><VALUE name=\"global.a\"><a>t<b><c/></b></a></VALUE></PROPERTIES>"},
        {"empty", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        settingsFolder().deleteRecursively();
        ASSERT_TRUE(settingsFolder().createDirectory());
        // (The framework deletes a file it is asked to replace with no bytes.)
        ASSERT_TRUE(c.bytes.empty()
                        ? settingsFile().create().wasOk()
                        : settingsFile().replaceWithData(c.bytes.data(), c.bytes.size()));
        {
            Extension extension;
            EXPECT_FALSE(extension.appSettings->userSettings->containsKey("global.a"));
        }
        const auto damaged = settingsFolder().getChildFile("Ferrulo.settings.damaged");
        juce::MemoryBlock kept;
        ASSERT_TRUE(damaged.loadFileAsData(kept));
        EXPECT_EQ(kept.toString().toStdString(), c.bytes);
        EXPECT_EQ(readSavedFile()->getValue("global.tagCategories"), "music,soundDesign");
    }
}

// The framework's writer parses each value to see whether it is XML: a
// value it could not take is not stored, and the file stays readable.
TEST_F(ApplicationSettingsTest, AValueTheFilesWriterCouldNotTakeIsNotStored)
{
    Extension extension;
    auto& settings = *extension.appSettings;
    settings.setGlobalSetting("entity", "<!DOCTYPE a [<!ENTITY e \"&e;&e;\">]><a>&e;</a>");
    settings.setGlobalSetting("deep", juce::String::repeatedString("<a>", 100000));
    settings.setGlobalSetting("xml", "<a b=\"1\"><c/></a>");
    settings.setGlobalSetting("mixed", "<a>text<b><c/></b></a>");
    settings.setGlobalSetting("text", "3 <4 & more");

    const auto saved = readSavedFile();
    EXPECT_FALSE(saved->containsKey("global.entity"));
    EXPECT_FALSE(saved->containsKey("global.deep"));
    EXPECT_EQ(saved->getValue("global.xml"), "<a b=\"1\"><c/></a>");
    EXPECT_FALSE(saved->containsKey("global.mixed"));
    EXPECT_EQ(saved->getValue("global.text"), "3 <4 & more");
    EXPECT_FALSE(settingsFolder().getChildFile("Ferrulo.settings.damaged").exists());
}
