#include "extension/settings/ApplicationSettings.h"
#include "extension/instance/Extension.h"
#include "support/ConsoleLines.h"
#include "support/WatchedFifo.h"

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

// Writes the settings file with the framework's own writer, as a user's
// file from anywhere may be written.
void writeSettingsFile(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    auto options = ApplicationSettings::storageOptions();
    options.doNotSave = false;
    juce::PropertiesFile file(settingsFile(), options);
    for (const auto& [key, value] : entries)
        file.setValue(key, value);
    ASSERT_TRUE(file.save());
}

// The files beside the settings file, by name.
juce::StringArray namesInSettingsFolder()
{
    juce::StringArray names;
    for (const auto& file : settingsFolder().findChildFiles(juce::File::findFiles, false))
        names.add(file.getFileName());
    names.sort(false);
    return names;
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

// The one console line that names the copy a settings file was set aside as.
std::vector<std::string> setAsideLine(const juce::String& copyName)
{
    return {"[Quorvel] The settings file could not be read and was set aside as \"" +
            settingsFolder().getChildFile(copyName).getFullPathName().toStdString() +
            "\"; the settings start afresh.\n"};
}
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
// it is kept beside under the first free name ("Ferrulo.settings.damaged",
// then ".damaged.2" and on), byte for byte, so that no earlier damaged file
// is replaced, and the settings start empty, so the defaults are written in
// its place.
TEST_F(ApplicationSettingsTest, AnUnreadableFileIsKeptBesideUnderAFreeNameAndTheDefaultsWritten)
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
        {"UTF-16 without its byte order mark",
         std::string("<\0P\0R\0O\0P\0E\0R\0T\0I\0E\0S\0/\0>\0", 26)},
        {"empty", ""},
        {"a byte order mark, then cut short",
         "\xef\xbb\xbf<PROPERTIES><VALUE name=\"global.a\" val=\"1\"/></PROPERT"},
        // The framework's reader stops at a NUL byte: what follows would be
        // lost, unseen, by the next save (or by writing the text again
        // without its mark).
        {"a NUL byte after the document",
         std::string("<PROPERTIES><VALUE name=\"global.a\" val=\"1\"/></PROPERTIES>\0<b/>", 62)},
        {"a byte order mark and a NUL byte",
         std::string(
             "\xef\xbb\xbf<PROPERTIES><VALUE name=\"global.a\" val=\"1\"/></PROPERTIES>\0<b/>",
             65)},
        {"UTF-16 with its byte order mark and a NUL character",
         std::string("\xff\xfe<\0P\0R\0O\0P\0E\0R\0T\0I\0E\0S\0>\0\0\0<\0/\0P\0R\0O\0P\0E\0R\0T\0"
                     "I\0E\0S\0>\0",
                     54)},
    };
    juce::StringArray kept;
    test_support::ConsoleLines console;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(settingsFolder().createDirectory());
        ASSERT_TRUE(settingsFile().deleteFile());
        // (The framework deletes a file it is asked to replace with no bytes.)
        ASSERT_TRUE(c.bytes.empty()
                        ? settingsFile().create().wasOk()
                        : settingsFile().replaceWithData(c.bytes.data(), c.bytes.size()));
        {
            Extension extension;
            EXPECT_FALSE(extension.appSettings->userSettings->containsKey("global.a"));
        }
        kept.add(kept.isEmpty() ? juce::String("Ferrulo.settings.damaged")
                                : "Ferrulo.settings.damaged." + juce::String(kept.size() + 1));
        EXPECT_EQ(console.take(), setAsideLine(kept[kept.size() - 1]));
        EXPECT_EQ(readSavedFile()->getValue("global.tagCategories"), "music,soundDesign");
    }
    auto expected = kept;
    expected.add("Ferrulo.settings");
    expected.sort(false);
    EXPECT_EQ(namesInSettingsFolder().joinIntoString(" "), expected.joinIntoString(" "));
    for (int i = 0; i < kept.size(); ++i)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE(settingsFolder().getChildFile(kept[i]).loadFileAsData(bytes));
        EXPECT_EQ(std::string(static_cast<const char*>(bytes.getData()), bytes.getSize()),
                  cases[i].bytes)
            << kept[i];
    }
}

// The framework reads a settings file with a byte order mark, or in UTF-16
// with its mark, as it reads one in plain UTF-8: so do we, every value kept
// (a UTF-16 file longer than the 8 KB the framework's reader takes of it
// too). The file is then UTF-8, as every save writes it.
TEST_F(ApplicationSettingsTest, AFileWithAByteOrderMarkOrInUtf16IsReadWhole)
{
    const auto guitar = juce::String::fromUTF8("\xf0\x9f\x8e\xb8");
    const auto longTags = juce::String::repeatedString("tag,", 3000) + "last";
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PROPERTIES>\r\n"
                      "  <VALUE name=\"global.tagCategories\" val=\"music\"/>\r\n"
                      "  <VALUE name=\"global.label\" val=\"&#233;t&#233; " +
                      guitar +
                      " &lt;3\"/>\r\n  <VALUE name=\"global.xml\"><a b=\"1\"/></VALUE>\r\n"
                      "  <VALUE name=\"global.tags.music\" val=\"" +
                      longTags + "\"/>\r\n</PROPERTIES>\r\n";
    const auto utf16 = [&text](bool bigEndian)
    {
        juce::MemoryOutputStream out;
        out.writeShort(bigEndian ? (short)0xfffe : (short)0xfeff); // the mark, as written
        for (auto c : text)
            for (const auto unit :
                 juce::CharPointer_UTF16::getBytesRequiredFor(c) > 2
                     ? std::vector<juce::uint16>{(juce::uint16)(0xd800 + ((c - 0x10000) >> 10)),
                                                 (juce::uint16)(0xdc00 + ((c - 0x10000) & 0x3ff))}
                     : std::vector<juce::uint16>{(juce::uint16)c})
                bigEndian ? out.writeShortBigEndian((short)unit) : out.writeShort((short)unit);
        return out.getMemoryBlock();
    };
    juce::MemoryBlock withMark("\xef\xbb\xbf", 3);
    withMark.append(text.toRawUTF8(), text.getNumBytesAsUTF8());
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
    } cases[] = {
        {"UTF-8 after a byte order mark", withMark},
        {"UTF-16, little-endian", utf16(false)},
        {"UTF-16, big-endian", utf16(true)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        settingsFolder().deleteRecursively();
        ASSERT_TRUE(settingsFolder().createDirectory());
        ASSERT_GT(c.bytes.getSize(), 8192u);
        ASSERT_TRUE(settingsFile().replaceWithData(c.bytes.getData(), c.bytes.getSize()));
        {
            Extension extension;
            const auto settings = extension.appSettings->getGlobalSettings();
            EXPECT_EQ(settings["tagCategories"].toString(), "music");
            EXPECT_EQ(settings["xml"].toString(), "<a b=\"1\"/>");
            EXPECT_EQ(settings["tags.music"].toString(), longTags);
            if (c.what[0] == 'U' && c.what[4] == '8')
            {
                EXPECT_EQ(settings["label"].toString(),
                          juce::String::fromUTF8("\xc3\xa9t\xc3\xa9 ") + guitar + " <3");
            }
            EXPECT_FALSE(settings.hasProperty("tagCategory")) << "not seeded again";
        }
        EXPECT_EQ(namesInSettingsFolder(), juce::StringArray("Ferrulo.settings"));
        juce::MemoryBlock onDisk;
        ASSERT_TRUE(settingsFile().loadFileAsData(onDisk));
        EXPECT_TRUE(onDisk.toString().startsWith("<?xml")) << "written again in UTF-8";
        EXPECT_EQ(readSavedFile()->getValue("global.tags.music"), longTags);
    }
}

// What is not a regular file, or is larger than any settings file, is never
// read (a FIFO would stop the instance for good, /dev/zero would be read
// until memory ran out): it is moved aside as a damaged file is, and the
// settings start with the defaults.
TEST_F(ApplicationSettingsTest, ASettingsFileThatIsNotARegularFileIsMovedAsideUnread)
{
    test_support::ConsoleLines console;
    ASSERT_TRUE(settingsFolder().createDirectory());
    const test_support::WatchedFifo fifo(settingsFile());
    ASSERT_TRUE(fifo.wasMade());
    {
        Extension extension;
        EXPECT_EQ(extension.appSettings->getGlobalSettings()["tagCategories"].toString(),
                  "music,soundDesign");
    }
    EXPECT_FALSE(fifo.waitedOn()) << "the FIFO was opened and waited on";
    EXPECT_EQ(console.take(), setAsideLine("Ferrulo.settings.damaged"));

    ASSERT_TRUE(settingsFile().deleteFile());
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(settingsFile(), false));
    {
        Extension extension;
    }
    EXPECT_EQ(console.take(), setAsideLine("Ferrulo.settings.damaged.2"));
    // Larger than any settings file, without taking the room: a sparse file.
    {
        juce::FileOutputStream out(settingsFile());
        ASSERT_TRUE(out.openedOk());
        ASSERT_TRUE(out.setPosition((64 << 20) + 1) && out.writeByte('>'));
    }
    {
        Extension extension;
    }
    EXPECT_EQ(console.take(), setAsideLine("Ferrulo.settings.damaged.3"));
    {
        Extension extension;
    }
    EXPECT_TRUE(console.take().empty()) << "a readable file is not set aside, and nothing said";
    EXPECT_EQ(namesInSettingsFolder(),
              juce::StringArray("Ferrulo.settings", "Ferrulo.settings.damaged",
                                "Ferrulo.settings.damaged.2", "Ferrulo.settings.damaged.3"));
    EXPECT_EQ(settingsFolder().getChildFile("Ferrulo.settings.damaged.2").getLinkedTarget(),
              juce::File("/dev/zero"))
        << "the link was moved, not what it names";
    EXPECT_EQ(settingsFolder().getChildFile("Ferrulo.settings.damaged.3").getSize(),
              (64 << 20) + 2);
    EXPECT_EQ(readSavedFile()->getValue("global.tagCategories"), "music,soundDesign");
}

// The settings file is written by our code in the framework's form, so the
// framework's parser, which its own writer runs over every value, never sees
// a value: every text is stored as the text of its entry, byte for byte, and
// read back so, in the file and after a fresh start, a value that looks like
// XML too. A file an earlier version wrote, which holds such values as
// elements (as the framework's own writer does), still loads, each value
// reading as the framework reads it, and keeps reading so once saved again.
TEST_F(ApplicationSettingsTest, EveryTextIsStoredAndReadBackAsItIs)
{
    const struct
    {
        const char* key;
        juce::String value;
    } cases[] = {
        {"heart", "<3,bass"},
        {"entity", "<!DOCTYPE a [<!ENTITY e \"&e;&e;\">]><a>&e;</a>"},
        {"deep", juce::String::repeatedString("<a>", 100000)},
        {"mixed", "<a>text<b><c/></b></a>"},
        {"cut", "<a></a"},
        {"pi", "<a><?p?>text</a>"},
        {"text", "3 <4 & more"},
        {"xml", "<a b=\"1\"><c/></a>"},
        {"singleQuotes", "<a x='1'/>"},
        {"spacedXml", " <a  b='1'/>"},
        {"leadingSpace", " <a/>"},
        {"trailingSpace", "<a/> "},
        {"comment", "<!-- c --><a/>"},
        {"declaration", "<?xml version=\"1.0\"?><a/>"},
        {"emptyPair", "<a></a>"},
        {"lines", "<a>\r\n\t</a>\n"},
        {"controls", juce::String::fromUTF8("\x01\x1f\x7f \t\r\n end")},
        {"spaces", "  two  "},
        {"unicode",
         juce::String::fromUTF8("\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xb8 \xe2\x80\xa8 \xef\xbf\xbe")},
        {"entityText", "&amp; &lt; &#65; &quot;"},
    };
    // An earlier version's file: the framework's writer keeps every value
    // that parses as XML as an element of its entry.
    writeSettingsFile({{"global.tagCategories", "music"},
                       {"global.oldXml", "<a x='1'/>"},
                       {"global.oldSpaced", " <a/>"},
                       {"global.oldPair", "<a>t</a>"},
                       {"global.oldText", "old <3"}});
    ASSERT_TRUE(settingsFile().loadFileAsString().contains("<a x=\"1\"/>"))
        << "the older form holds the value as an element";
    std::map<juce::String, juce::String> older;
    for (const auto* key : {"oldXml", "oldSpaced", "oldPair", "oldText"})
        older[key] = readSavedFile()->getValue(juce::String("global.") + key);
    EXPECT_EQ(older["oldXml"], "<a x=\"1\"/>");

    {
        Extension extension;
        for (const auto& c : cases)
            extension.appSettings->setGlobalSetting(c.key, c.value);

        const auto saved = readSavedFile();
        for (const auto& c : cases)
            EXPECT_EQ(saved->getValue(juce::String("global.") + c.key), c.value) << c.key;
        for (const auto& [key, value] : older)
            EXPECT_EQ(saved->getValue("global." + key), value) << key;
    }
    EXPECT_EQ(namesInSettingsFolder(), juce::StringArray("Ferrulo.settings"));

    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start == 0 ? "after a restart" : "after a restart that saved again");
        Extension again;
        const auto settings = again.appSettings->getGlobalSettings();
        for (const auto& c : cases)
        {
            EXPECT_EQ(settings[c.key].toString(), c.value) << c.key;
            EXPECT_EQ(settings[c.key].toString().toStdString(), c.value.toStdString()) << c.key;
        }
        for (const auto& [key, value] : older)
            EXPECT_EQ(settings[juce::Identifier(key)].toString(), value) << key;
        again.appSettings->setGlobalSetting("touched", juce::String(start));
    }
}
