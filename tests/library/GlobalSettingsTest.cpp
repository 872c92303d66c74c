// The global settings the page stores and reads back: saved at once, only
// when they change, and returned with "1" and "0" as booleans.

#include "ThemeFixture.h"

#include "extension/settings/ApplicationSettings.h"
#include "editing/library/settings/GlobalSettingsReply.h"
#include "foundation/files/ReadFile.h"
#include "support/ConsoleLines.h"
#include "support/WatchedFifo.h"

#include <chrono>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace
{
// The settings file's text with one more entry, as another process's save
// that read it writes it.
std::string withEntry(const juce::String& text, const juce::String& key, const juce::String& value)
{
    return text
        .replace("</PROPERTIES>",
                 "<VALUE name=\"" + key + "\" val=\"" + value + "\"/></PROPERTIES>")
        .toStdString();
}

// Another process holding the settings file's lock between processes, taken
// before the constructor returns. It lets it go `holdFor` later (never, when
// none is given, until release()), first writing `saved` over the file when
// it is given, as a save of that process would. A child of the test process,
// ended with the object.
class LockHolder
{
public:
    LockHolder(const juce::File& file, std::optional<std::chrono::milliseconds> holdFor,
               const std::string& saved)
    {
        const auto name = ApplicationSettings::processLockName(file);
        const auto path = file.getFullPathName().toStdString();
        int taken[2], release[2];
        if (::pipe(taken) != 0 || ::pipe(release) != 0)
            return;
        pid = ::fork();
        if (pid == 0)
        {
            ::close(taken[0]);
            ::close(release[1]);
            juce::InterProcessLock lock(name);
            if (!lock.enter(5000))
                ::_exit(1);
            const char ready = 1;
            [[maybe_unused]] const auto sent = ::write(taken[1], &ready, 1);
            pollfd wait{release[0], POLLIN, 0};
            ::poll(&wait, 1, holdFor ? (int)holdFor->count() : -1);
            if (!saved.empty())
            {
                const auto fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
                [[maybe_unused]] const auto written = ::write(fd, saved.data(), saved.size());
                ::close(fd);
            }
            lock.exit();
            ::_exit(0);
        }
        ::close(taken[1]);
        ::close(release[0]);
        toChild = release[1];
        char ready = 0;
        holding = pid > 0 && ::read(taken[0], &ready, 1) == 1;
        ::close(taken[0]);
    }

    ~LockHolder()
    {
        release();
        if (pid > 0)
            ::waitpid(pid, nullptr, 0);
    }

    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    void release()
    {
        if (toChild >= 0)
            ::close(toChild);
        toChild = -1;
    }

    bool holding = false;

private:
    pid_t pid = -1;
    int toChild = -1;
};
} // namespace

// A save reads, merges and moves while holding the file's lock between
// processes: when another process holds it, the save waits for it, and
// then reads what that process saved meanwhile; when it is not let go
// within the wait, the save goes on without it and the console says so. A
// lock file that cannot be locked (a folder, a file no process may write,
// root included) would be taken for a lock held by the framework: the save
// goes on at once without it, with a line of its own.
TEST_F(GlobalSettingsTest, ASaveWaitsForAnotherProcessHoldingTheLockOrGoesOnWithALine)
{
    using namespace std::chrono_literals;
    const auto file = settings->userSettings->getFile();
    const auto lockFile = ApplicationSettings::processLockFile(file);
    const auto waitLine = "[Quorvel] \"" + file.getFullPathName().toStdString() +
                          "\" is saved without waiting longer: another program has held its "
                          "lock for 2 seconds, and a setting it saves at the same moment may be "
                          "lost.\n";
    const auto unusableLine = "[Quorvel] \"" + file.getFullPathName().toStdString() +
                              "\" is saved without its lock: the lock file \"" +
                              lockFile.getFullPathName().toStdString() +
                              "\" is not a file that opens for reading and writing, and a "
                              "setting another program saves at the same moment may be lost.\n";
    // A read-only attribute of the kernel's: a regular file that no process
    // opens for writing.
    const juce::File readOnlyFile("/sys/kernel/uevent_seqnum");
    enum class Lock
    {
        heldByAnother,
        aFolder,
        aFileNoOneMayWrite,
    };
    const struct
    {
        const char* what;
        Lock lock;
        std::optional<std::chrono::milliseconds> holdFor;
        bool othersSaveKept;
        std::vector<std::string> console;
    } cases[] = {
        {"let go at once, after its save", Lock::heldByAnother, 0ms, true, {}},
        {"let go within the wait, after its save", Lock::heldByAnother, 400ms, true, {}},
        {"held past the wait", Lock::heldByAnother, std::nullopt, false, {waitLine}},
        {"the lock file is a folder", Lock::aFolder, std::nullopt, false, {unusableLine}},
        {"the lock file cannot be opened for writing",
         Lock::aFileNoOneMayWrite,
         std::nullopt,
         false,
         {unusableLine}},
    };
    test_support::ConsoleLines console;
    std::vector<std::string> skipped;
    int round = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto value = juce::String(++round);
        std::optional<LockHolder> other;
        if (c.lock == Lock::heldByAnother)
        {
            const auto others =
                c.holdFor ? withEntry(file.loadFileAsString(), "global.other" + value, "o")
                          : std::string();
            other.emplace(file, c.holdFor, others);
            ASSERT_TRUE(other->holding);
        }
        else
        {
            ASSERT_TRUE(lockFile.deleteRecursively());
            if (c.lock == Lock::aFolder)
                ASSERT_TRUE(lockFile.createDirectory());
            else if (!readOnlyFile.existsAsFile())
            {
                skipped.push_back(std::string(c.what) + " (no " +
                                  readOnlyFile.getFullPathName().toStdString() +
                                  " on this system)");
                continue;
            }
            else
                ASSERT_TRUE(readOnlyFile.createSymbolicLink(lockFile, true));
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(settings->setGlobalSetting("mine" + value, value));
        const auto waited = std::chrono::steady_clock::now() - start;

        if (other)
        {
            other->release();
            if (c.holdFor)
                EXPECT_GE(waited, *c.holdFor * 3 / 4);
            else
                EXPECT_GE(waited, std::chrono::milliseconds(ApplicationSettings::processLockWaitMs *
                                                            9 / 10));
        }
        else
        {
            EXPECT_LT(waited, std::chrono::milliseconds(ApplicationSettings::processLockWaitMs / 2))
                << "nothing to wait for";
            EXPECT_TRUE(c.lock == Lock::aFolder ? lockFile.isDirectory()
                                                : lockFile.isSymbolicLink())
                << "left as it is";
            EXPECT_TRUE(lockFile.deleteRecursively());
        }
        EXPECT_EQ(console.take(), c.console);
        EXPECT_TRUE(savedEntries().contains("global.mine" + value + "=" + value));
        EXPECT_EQ(savedEntries().contains("global.other" + value + "=o"), c.othersSaveKept);
    }
    // With the lock file usable again, a save takes the lock and says nothing.
    EXPECT_TRUE(settings->setGlobalSetting("mine", "again"));
    EXPECT_TRUE(lockFile.existsAsFile());
    EXPECT_TRUE(console.take().empty());
    // The rows that could run have run; one left out is said, not passed.
    if (!skipped.empty())
    {
        std::string rows;
        for (const auto& row : skipped)
            rows += (rows.empty() ? "" : "; ") + row;
        GTEST_SKIP() << "rows skipped: " << rows;
    }
}

// A settings file that another program made unreadable while this one ran
// is not written over at the next save: it is set aside as a file that
// cannot be read at the start is, the console names the copy, and the
// settings held are written in its place with the change.
TEST_F(GlobalSettingsTest, AFileThatCannotBeReadAtASaveIsSetAsideAndTheSettingsWritten)
{
    const auto file = settings->userSettings->getFile();
    const auto copyLine = [&file](const char* copy)
    {
        return std::vector<std::string>{
            "[Quorvel] The settings file could not be read and was set aside as \"" +
            file.getSiblingFile(copy).getFullPathName().toStdString() +
            "\"; the settings held are saved in its place.\n"};
    };
    const struct
    {
        const char* what;
        std::string bytes; // empty: a FIFO
        const char* copy;
    } cases[] = {
        {"cut short", "<PROPERTIES><VALUE name=\"global.x\" val=\"1\"/></PROPER",
         "Ferrulo.settings.damaged"},
        {"another document", "<Ferrulo><VALUE name=\"global.x\" val=\"1\"/></Ferrulo>",
         "Ferrulo.settings.damaged.2"},
        {"a FIFO", "", "Ferrulo.settings.damaged.3"},
    };
    test_support::ConsoleLines console;
    int round = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto value = juce::String(++round);
        ASSERT_TRUE(file.deleteFile());
        std::optional<test_support::WatchedFifo> fifo;
        if (c.bytes.empty())
            ASSERT_TRUE(fifo.emplace(file).wasMade());
        else
            ASSERT_TRUE(file.replaceWithData(c.bytes.data(), c.bytes.size()));

        EXPECT_TRUE(settings->setGlobalSetting("round", value));

        EXPECT_EQ(console.take(), copyLine(c.copy));
        const auto copy = file.getSiblingFile(c.copy);
        if (fifo)
            EXPECT_FALSE(fifo->waitedOn()) << "the FIFO was opened and waited on";
        else
            EXPECT_EQ(copy.loadFileAsString().toStdString(), c.bytes) << "kept byte for byte";
        const auto entries = savedEntries();
        EXPECT_EQ(entries.size(), (int)std::size(seededKeys) + 1) << entries.joinIntoString("\n");
        EXPECT_TRUE(entries.contains("global.tagCategories=music,soundDesign"));
        EXPECT_TRUE(entries.contains("global.round=" + value));
        EXPECT_FALSE(entries.joinIntoString(" ").contains("global.x"));
    }
}

// The seeded tag lists are defaults, not the user's values: on a settings
// folder that cannot be written (a file stands where it belongs) they are
// held and sent to the page all the same, while a user's value that could
// not be stored is taken back; once the folder can be written, the next save
// stores them with the change.
TEST_F(GlobalSettingsTest, SeededTagsAreHeldOnAnUnwritableFolderAndStoredByALaterSave)
{
    settings.reset();
    const auto folder = settingsFile().getParentDirectory();
    ASSERT_TRUE(folder.deleteRecursively());
    ASSERT_TRUE(folder.replaceWithText("in the way"));
    test_support::ConsoleLines console;
    settings = ApplicationSettings::getInstance();
    settings->open();
    ASSERT_NE(settings->userSettings, nullptr);

    const auto seen = settingsSeenByPage(*settings);
    EXPECT_EQ(seen["tagCategories"].toString(), "music,soundDesign");
    EXPECT_EQ(seen["tagCategory"].toString(), "music");
    EXPECT_EQ(juce::StringArray::fromTokens(seen["tags.music"].toString(), ",", "").size(), 39);
    EXPECT_FALSE(settings->setGlobalSetting("lost", "not stored"));
    EXPECT_FALSE(settings->setGlobalSetting("tags.music", "mine"));
    const auto after = settingsSeenByPage(*settings);
    EXPECT_FALSE(after.hasProperty("lost")) << "the user's value is taken back";
    EXPECT_EQ(after["tags.music"], seen["tags.music"]) << "the default, not the user's value";
    EXPECT_EQ(oneLine(after), oneLine(seen));
    const auto lines = console.take();
    ASSERT_EQ(lines.size(), 3u) << "one for each save";
    EXPECT_TRUE(juce::String(lines[0]).contains("was not saved: its folder cannot be written"))
        << lines[0];

    ASSERT_TRUE(folder.deleteFile());
    ASSERT_TRUE(folder.createDirectory());
    EXPECT_TRUE(settings->setGlobalSetting("later", "saved"));
    auto expected = juce::StringArray(seededKeys, (int)std::size(seededKeys));
    expected.add("global.later");
    juce::StringArray keys;
    for (const auto& entry : savedEntries())
        keys.add(entry.upToFirstOccurrenceOf("=", false, false));
    EXPECT_EQ(keys.joinIntoString(" "), expected.joinIntoString(" "));
    EXPECT_EQ(juce::PropertiesFile(settingsFile(), ApplicationSettings::storageOptions())
                  .getValue("global.tags.music"),
              seen["tags.music"].toString());
    EXPECT_TRUE(console.take().empty());
}

// A process that quits checks that the file holds what it saved: a save of
// another process that read the file before this one's last save (one that
// did not wait for the lock), or a hand edit, wrote it after without a later
// save number, is undone for a changed value and a new key alike, and the
// console names the settings whose values are put back; what a save that
// read it after wrote is kept; a file that holds what it saved is left as it
// is.
TEST_F(GlobalSettingsTest, OnQuittingWhatAnEarlierReadingSaveWroteOverIsSavedAgain)
{
    const auto putBackLine = [](const char* keys)
    {
        return std::vector<std::string>{
            "[Quorvel] Settings put back in \"" + settingsFile().getFullPathName().toStdString() +
            "\": " + keys +
            " held other values, written by hand or by another program that had not read this "
            "program's last save.\n"};
    };
    struct Case
    {
        const char* what;
        // Run after this process saved global.grid = "2" and global.added;
        // `before` is the file's text before that save.
        std::function<void(const juce::String& before)> otherProcess;
        std::map<juce::String, juce::String> expected; // "" for absent
        bool rewritten;
        std::vector<std::string> console;
    };
    const Case cases[] = {
        {"a save that read the file before this one's",
         [](const juce::String& before)
         { ASSERT_TRUE(settingsFile().replaceWithText(withEntry(before, "global.other", "o"))); },
         {{"global.grid", "2"}, {"global.added", "a"}, {"global.other", "o"}},
         true,
         putBackLine("\"global.grid\"")},
        {"a hand edit of both values, the save number kept",
         [](const juce::String&)
         {
             const auto text = settingsFile().loadFileAsString();
             ASSERT_TRUE(settingsFile().replaceWithText(
                 text.replace("val=\"2\"", "val=\"20\"").replace("val=\"a\"", "val=\"b\"")));
         },
         {{"global.grid", "2"}, {"global.added", "a"}, {"global.other", ""}},
         true,
         putBackLine("\"global.grid\", \"global.added\"")},
        {"a save that read the file after this one's",
         [](const juce::String&)
         {
             ApplicationSettings other;
             other.open();
             ASSERT_TRUE(other.setGlobalSetting("grid", "3"));
         },
         {{"global.grid", "3"}, {"global.added", "a"}, {"global.other", ""}},
         false,
         {}},
        {"none",
         [](const juce::String&) {},
         {{"global.grid", "2"}, {"global.added", "a"}, {"global.other", ""}},
         false,
         {}},
    };
    test_support::ConsoleLines console;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        settings.reset();
        settingsFile().getParentDirectory().deleteRecursively();
        settings = ApplicationSettings::getInstance();
        settings->open();
        ASSERT_TRUE(settings->setGlobalSetting("grid", "1"));
        const auto before = settingsFile().loadFileAsString();
        ASSERT_TRUE(settings->setGlobalSetting("grid", "2"));
        ASSERT_TRUE(settings->setGlobalSetting("added", "a"));
        c.otherProcess(before);
        const auto stamp = fileStampOf(settingsFile());
        console.take();

        settings.reset();

        EXPECT_EQ(fileStampOf(settingsFile()) != stamp, c.rewritten);
        EXPECT_EQ(console.take(), c.console) << "one line, on quitting";
        const juce::PropertiesFile onDisk(settingsFile(), ApplicationSettings::storageOptions());
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(onDisk.getValue(key), value) << key;
        EXPECT_EQ(onDisk.getValue("global.tagCategories"), "music,soundDesign");
    }
}

// A save that puts values back says so once, at that save; the next save,
// finding the file as it wrote it, says nothing.
TEST_F(GlobalSettingsTest, ASaveThatPutsValuesBackNamesThemOnce)
{
    ASSERT_TRUE(settings->setGlobalSetting("grid", "2"));
    const auto text = settingsFile().loadFileAsString();
    ASSERT_TRUE(settingsFile().replaceWithText(text.replace("val=\"2\"", "val=\"5\"")));
    test_support::ConsoleLines console;

    EXPECT_TRUE(settings->setGlobalSetting("other", "x"));
    EXPECT_EQ(console.take(),
              std::vector<std::string>{"[Quorvel] Settings put back in \"" +
                                       settingsFile().getFullPathName().toStdString() +
                                       "\": \"global.grid\" held other values, written by hand "
                                       "or by another program that had not read this program's "
                                       "last save.\n"});
    EXPECT_TRUE(savedEntries().contains("global.grid=2"));
    EXPECT_TRUE(settings->setGlobalSetting("other", "y"));
    EXPECT_TRUE(console.take().empty());
}

namespace
{
// The settings file's save number ("saveCount" of its root) as its text;
// none when the root has no such attribute.
std::optional<juce::String> storedSaveCount()
{
    const auto xml = juce::parseXML(settingsFile());
    if (xml == nullptr || !xml->hasAttribute("saveCount"))
        return std::nullopt;
    return xml->getStringAttribute("saveCount");
}
} // namespace

// A save numbers the file one past the number it read. Only a whole number
// from 0 to 2^53 - 1 is read as one (anything else as 0), and the number
// stays at 2^53 - 1 once there: it never wraps, so no later save of another
// process looks older than this one's.
TEST_F(GlobalSettingsTest, TheSaveNumberIsAWholeNumberUpTo2To53LessOneAndNeverWraps)
{
    const struct
    {
        const char* what;
        const char* stored; // null: no number
        const char* afterOneSave;
        const char* afterTwo;
    } cases[] = {
        {"absent", nullptr, "1", "2"},
        {"text", "many", "1", "2"},
        {"negative", "-5", "1", "2"},
        {"a fraction", "2.5", "1", "2"},
        {"digits, then text", "12abc", "1", "2"},
        {"below the bound", "9007199254740989", "9007199254740990", "9007199254740991"},
        {"at the bound", "9007199254740991", "9007199254740991", "9007199254740991"},
        {"one past the bound", "9007199254740992", "1", "2"},
        {"next to the largest signed 64-bit number", "9223372036854775806", "1", "2"},
        {"past 64 bits", "18446744073709551617", "1", "2"},
    };
    test_support::ConsoleLines console;
    int round = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto xml = juce::parseXML(settingsFile());
        ASSERT_NE(xml, nullptr);
        if (c.stored != nullptr)
            xml->setAttribute("saveCount", c.stored);
        else
            xml->removeAttribute("saveCount");
        ASSERT_TRUE(xml->writeTo(settingsFile()));
        ASSERT_EQ(storedSaveCount().value_or("<none>"), c.stored != nullptr ? c.stored : "<none>");

        const auto value = juce::String(++round);
        ASSERT_TRUE(settings->setGlobalSetting("round", value));
        EXPECT_EQ(storedSaveCount().value_or("<none>"), c.afterOneSave);
        ASSERT_TRUE(settings->setGlobalSetting("round", value + "b"));
        EXPECT_EQ(storedSaveCount().value_or("<none>"), c.afterTwo);
        EXPECT_TRUE(savedEntries().contains("global.round=" + value + "b"));
        EXPECT_TRUE(console.take().empty()) << "the file held this process's values";
    }
}
