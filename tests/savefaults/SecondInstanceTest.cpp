// Two host programs on one account (one home folder), each with the real
// plug-in and the page's socket: while the second lists a library without
// pause, every save of the first reaches its file and its reply, for
// patches, themes and LFO presets; the listing never removes the first's
// temporary file. Settings each program sets in turn, or both change a few
// milliseconds apart, are all kept through a restart, and new patches of
// one name saved by both at once are both kept. A save whose temporary file
// is removed before its move says so on the console, keeps the earlier file
// and sends no reply; so does a settings save whose folder is gone, and the
// value it could not store is neither read back nor stored by a later save.

#include "support/HostPage.h"
#include "support/TemporaryFolder.h"
#include "support/VarObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <thread>

using namespace std::chrono_literals;
using test_support::HostPage;
using test_support::object;

// Named apart: the suite's sources are compiled in one batch.
namespace second_instance
{
const char* const dataFolder = "Quorvel/Ferrulo/Presets/";

// Both host programs on the page's socket and past their start, connected
// before either is waited on, so that they start side by side.
inline bool bothRunning(HostPage& a, HostPage& b)
{
    return a.connect() && b.connect() && a.waitUntilRunning() && b.waitUntilRunning();
}

struct SaveKind
{
    const char* name;
    // The saved file, relative to the data folder.
    const char* file;
    // The page event that lists the library, and its payload.
    const char* listEvent;
    juce::var listPayload;
    // Saves version `n` and reads back its reply; true when the reply shows
    // that version saved.
    std::function<bool(HostPage&, int n)> save;
};

// A text large enough that writing it takes a while.
juce::String bulk(int n)
{
    return juce::String(n) + juce::String::repeatedString("b", 4'000'000);
}

const SaveKind kinds[] = {
    {"patch", "PatchFiles/Mine.frpatch", "GET_ALL_PATCHES", juce::var(),
     [](HostPage& host, int n)
     {
         host.send("SAVE_PATCH", object({{"id", "p-mine"},
                                         {"name", "Mine"},
                                         {"version", n},
                                         {"preview", bulk(n)},
                                         {"data", "<Patch/>"}}));
         const auto listed = host.nextEvent("patchesLoaded", 60s);
         return listed.size() == 1 && (int)listed[0]["version"] == n;
     }},
    {"theme", "Themes/mine.json", "GET_ALL_THEMES", juce::var(),
     [](HostPage& host, int n)
     {
         host.send(
             "SAVE_THEME_PRESET",
             object({{"id", "mine"}, {"label", "Mine " + juce::String(n)}, {"notes", bulk(n)}}));
         const auto listed = host.nextEvent("themesLoaded", 60s);
         return listed.size() == 1 && listed[0]["label"].toString() == "Mine " + juce::String(n);
     }},
    {"preset", "LFO/LFO3.frul", "GET_LFO_THUMBS", object({{"isEnv", false}}),
     [](HostPage& host, int)
     {
         const auto id = host.lfoId();
         host.send("SAVE_LFO_PRESET", object({{"nodeId", id}, {"slotIndex", 3}, {"isEnv", false}}));
         const auto bank = host.nextEvent("LFO_PRESET_BANK_UPDATE", 60s);
         return bank.size() == 32 && !bank[3].isVoid();
     }},
};

void PrintTo(const SaveKind& kind, std::ostream* out)
{
    *out << kind.name;
}

// Lists the library through `host` without pause (every 10 ms, the replies
// read and dropped) on a thread of its own, until the object goes.
class Lister
{
public:
    Lister(HostPage& host, const SaveKind& kind)
        : thread(
              [this, &host, &kind]
              {
                  while (!stop)
                  {
                      try
                      {
                          host.send(kind.listEvent, kind.listPayload);
                      }
                      catch (const std::exception&)
                      {
                          return; // the socket was closed
                      }
                      ++listings;
                      host.socket->readText(10ms);
                  }
              })
    {
    }

    ~Lister()
    {
        stop = true;
        thread.join();
    }

    std::atomic<int> listings{0};

private:
    std::atomic<bool> stop{false};
    std::thread thread;
};

class SecondInstance : public ::testing::TestWithParam<SaveKind>
{
protected:
    juce::File file() const
    {
        return juce::File(home.path())
            .getChildFile(second_instance::dataFolder)
            .getChildFile(GetParam().file);
    }

    // The files beside the saved one that are not it.
    juce::StringArray othersBeside() const
    {
        juce::StringArray names;
        for (const auto& f :
             file().getParentDirectory().findChildFiles(juce::File::findFiles, false))
            if (f != file())
                names.add(f.getFileName());
        return names;
    }

    TemporaryFolder home;
};
} // namespace second_instance

using second_instance::SecondInstance;

TEST_P(SecondInstance, EverySaveBesideAnotherProcessListingWithoutPauseSucceeds)
{
    const auto& kind = GetParam();
    using second_instance::bulk;
    using second_instance::Lister;
    HostPage saving(home.path());
    HostPage listing(home.path());
    ASSERT_TRUE(second_instance::bothRunning(saving, listing));
    // The folder exists before the listing starts.
    ASSERT_TRUE(kind.save(saving, 0));
    const auto since = saving.process.lineCount();

    int succeeded = 0;
    const int saves = 4;
    {
        Lister lister(listing, kind);
        for (int n = 1; n <= saves; ++n)
            succeeded += kind.save(saving, n) ? 1 : 0;
        EXPECT_GT(lister.listings.load(), saves) << "the other process listed meanwhile";
    }
    EXPECT_EQ(succeeded, saves);
    EXPECT_FALSE(saving.process.waitForLine(
        [](const std::string& l) { return l.find("was not saved") != std::string::npos; }, 0ms,
        since))
        << "a save said it failed";
    EXPECT_TRUE(file().existsAsFile());
    if (juce::String(kind.name) != "preset")
    {
        EXPECT_TRUE(file().loadFileAsString().contains(bulk(saves).substring(0, 8)));
    }
    EXPECT_TRUE(othersBeside().isEmpty()) << othersBeside().joinIntoString(" ");
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfSave, SecondInstance,
                         ::testing::ValuesIn(second_instance::kinds),
                         [](const auto& test) { return std::string(test.param.name); });

// The temporary file of a patch save is removed just before its move (as a
// listing that took it for a leftover would remove it): the console names
// the file, the earlier file is kept whole, and the page is sent no list.
TEST(LostTemporaryFile, ASaveWhoseTemporaryFileWasRemovedSaysSoAndKeepsTheEarlierFile)
{
    TemporaryFolder home;
    const auto file = juce::File(home.path())
                          .getChildFile(second_instance::dataFolder)
                          .getChildFile("PatchFiles/Mine.frpatch");
    const auto record = [](const char* version)
    {
        return object(
            {{"id", "p-mine"}, {"name", "Mine"}, {"version", version}, {"data", "<Patch/>"}});
    };
    {
        HostPage first(home.path());
        ASSERT_TRUE(first.connect());
        first.send("SAVE_PATCH", record("first"));
        ASSERT_EQ(first.nextEvent("patchesLoaded").size(), 1);
    }
    const auto before = file.loadFileAsString();

    HostPage host(home.path(), {{"LD_PRELOAD", FERRULO_KILL_AT_RENAME_LIBRARY},
                                {"FERRULO_LOSE_AT_RENAME", "/Mine.frpatch"}});
    ASSERT_TRUE(host.connect());
    ASSERT_TRUE(host.waitUntilRunning());
    const auto since = host.process.lineCount();
    host.send("SAVE_PATCH", record("second"));
    const auto line = host.waitForLine([](const std::string& l)
                                       { return l.find("was not saved") != std::string::npos; },
                                       30s, since);
    ASSERT_TRUE(line.has_value()) << "no console line";
    EXPECT_EQ(*line, "[Quorvel] \"" + file.getFullPathName().toStdString() +
                         "\" was not saved: its temporary file was removed before it was moved "
                         "into place. The file as it was before is kept.");
    EXPECT_EQ(file.loadFileAsString(), before);

    host.send("GET_ALL_THEMES", {});
    EXPECT_TRUE(host.nextEvent("themesLoaded").isArray());
    EXPECT_FALSE(host.passedOver.contains("patchesLoaded")) << "the page's list is left as it was";
}

namespace second_instance
{
// The settings as the page reads them now, from the program's own answer:
// every page event sent before it has been handled.
juce::var settingsOf(HostPage& host)
{
    host.send("GET_GLOBAL_SETTINGS", {});
    return host.nextEvent("globalSettingsLoaded");
}

// Sets a setting and waits until it has been handled.
void set(HostPage& host, const juce::String& key, const juce::var& value)
{
    host.send("SET_GLOBAL_SETTING", object({{"key", key}, {"value", value}}));
    ASSERT_TRUE(settingsOf(host).isObject());
}

juce::File settingsFolderIn(const TemporaryFolder& home)
{
    return juce::File(home.path()).getChildFile("Quorvel/Ferrulo");
}
} // namespace second_instance

// Each program keeps its own settings in memory and writes the file on each
// change: a change made by one is kept by the other's later saves, and a key
// both set holds the later value.
TEST(TwoProcessesOnOneHome, SettingsEachSetsInTurnAreAllKeptThroughARestart)
{
    using second_instance::set;
    using second_instance::settingsOf;
    TemporaryFolder home;
    {
        HostPage first(home.path());
        HostPage second(home.path());
        ASSERT_TRUE(second_instance::bothRunning(first, second));
        for (int round = 1; round <= 3; ++round)
        {
            set(first, "fromFirst" + juce::String(round), round);
            set(second, "fromSecond" + juce::String(round), round);
        }
        set(first, "smallGrid", true);
        set(second, "smallGrid", false);
        set(first, "tagCategory", "soundDesign");
    }

    HostPage again(home.path());
    ASSERT_TRUE(again.connect());
    const auto settings = settingsOf(again);
    for (int round = 1; round <= 3; ++round)
    {
        EXPECT_EQ(settings[juce::Identifier("fromFirst" + juce::String(round))].toString(),
                  juce::String(round));
        EXPECT_EQ(settings[juce::Identifier("fromSecond" + juce::String(round))].toString(),
                  juce::String(round));
    }
    EXPECT_EQ(settings["smallGrid"], juce::var(false)) << "the later value";
    EXPECT_EQ(settings["tagCategory"].toString(), "soundDesign");
    EXPECT_EQ(settings["tagCategories"].toString(), "music,soundDesign");
}

// Both programs save a new patch of one name at once, a dozen rounds: each
// round leaves two files, one per record, each answered as saved.
TEST(TwoProcessesOnOneHome, NewPatchesOfOneNameSavedAtOnceAreBothKept)
{
    TemporaryFolder home;
    const auto folder = juce::File(home.path())
                            .getChildFile(second_instance::dataFolder)
                            .getChildFile("PatchFiles");
    HostPage first(home.path());
    HostPage second(home.path());
    ASSERT_TRUE(second_instance::bothRunning(first, second));
    const auto preview = juce::String::repeatedString("p", 300'000);
    const auto record = [&preview](const juce::String& id, int round)
    {
        return object({{"id", id},
                       {"name", "Round " + juce::String(round)},
                       {"preview", preview},
                       {"data", "<Patch/>"}});
    };
    // The ids of a listing, joined.
    const auto idsIn = [](const juce::var& listed)
    {
        juce::StringArray ids;
        if (const auto* records = listed.getArray())
            for (const auto& r : *records)
                ids.add(r["id"].toString());
        return " " + ids.joinIntoString(" ") + " ";
    };

    // The ids of a host's next listing; a listing that did not come is told
    // apart from one without the record. The wait is long: a host on a
    // loaded machine may be held up for a minute and more (its X server
    // stalled), and a reply that comes late is no fault of the save.
    const auto replyOf = [&idsIn](HostPage& host) -> juce::String
    {
        const auto start = std::chrono::steady_clock::now();
        const auto listed = host.nextEvent("patchesLoaded", 120s);
        if (listed.isArray())
            return idsIn(listed);
        const auto waited = std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::steady_clock::now() - start);
        return " no listing after " + juce::String((int)waited.count()) + " s";
    };

    const int rounds = 12;
    juce::StringArray lost;
    for (int round = 1; round <= rounds; ++round)
    {
        const auto a = "a-" + juce::String(round);
        const auto b = "b-" + juce::String(round);
        first.send("SAVE_PATCH", record(a, round));
        second.send("SAVE_PATCH", record(b, round));
        const auto firstListed = replyOf(first);
        const auto secondListed = replyOf(second);
        EXPECT_TRUE(firstListed.contains(" " + a + " ")) << a << " in" << firstListed;
        EXPECT_TRUE(secondListed.contains(" " + b + " ")) << b << " in" << secondListed;

        juce::StringArray idsOnDisk;
        for (const auto& file : folder.findChildFiles(juce::File::findFiles, false,
                                                      "Round " + juce::String(round) + "*"))
            idsOnDisk.add(juce::JSON::parse(file)["id"].toString());
        idsOnDisk.sort(false);
        if (idsOnDisk != juce::StringArray(a, b))
            lost.add("round " + juce::String(round) + ": " + idsOnDisk.joinIntoString(" "));
    }
    EXPECT_TRUE(lost.isEmpty()) << lost.joinIntoString("; ");
    EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, false).size(), 2 * rounds);
}

// The settings folder is moved aside and a plain file put in its place while
// the program runs: the setting made then says so on the console, naming the
// file, and the page is sent the settings without it. With the folder back,
// a later setting is saved, without the one that failed; after a restart the
// earlier settings and the later one are there, the failed one is not.
TEST(FailingSettingsSave, SaysSoAndKeepsEveryEarlierSettingThroughARestart)
{
    using second_instance::set;
    using second_instance::settingsOf;
    TemporaryFolder home;
    const auto folder = second_instance::settingsFolderIn(home);
    const auto aside = folder.getSiblingFile("Ferrulo.aside");
    {
        HostPage host(home.path());
        ASSERT_TRUE(host.connect());
        ASSERT_TRUE(host.waitUntilRunning());
        set(host, "early", "kept");

        ASSERT_TRUE(folder.moveFileTo(aside));
        ASSERT_TRUE(folder.replaceWithText("in the way"));
        const auto since = host.process.lineCount();
        host.send("SET_GLOBAL_SETTING", object({{"key", "lost"}, {"value", "not stored"}}));
        const auto answer = host.nextEvent("globalSettingsLoaded");
        EXPECT_EQ(answer["early"].toString(), "kept");
        EXPECT_FALSE(answer.hasProperty("lost")) << "the page is sent the settings as they stand";
        const auto line = host.process.waitForLine(
            [](const std::string& l) { return l.find("was not saved") != std::string::npos; }, 10s,
            since);
        ASSERT_TRUE(line.has_value()) << "no console line";
        EXPECT_EQ(*line,
                  "[Quorvel] \"" +
                      folder.getChildFile("Ferrulo.settings").getFullPathName().toStdString() +
                      "\" was not saved: its folder cannot be written. The file as it "
                      "was before is kept.");
        EXPECT_FALSE(settingsOf(host).hasProperty("lost"));

        ASSERT_TRUE(folder.deleteFile());
        ASSERT_TRUE(aside.moveFileTo(folder));
        set(host, "later", "saved");
        EXPECT_FALSE(folder.getChildFile("Ferrulo.settings").loadFileAsString().contains("lost"));
    }

    HostPage again(home.path());
    ASSERT_TRUE(again.connect());
    const auto settings = settingsOf(again);
    EXPECT_EQ(settings["early"].toString(), "kept");
    EXPECT_EQ(settings["later"].toString(), "saved");
    EXPECT_FALSE(settings.hasProperty("lost"));
    EXPECT_EQ(settings["tagCategories"].toString(), "music,soundDesign");
}

namespace second_instance
{
// The settings the file on disk holds now, by key.
std::map<juce::String, juce::String> settingsOnDisk(const TemporaryFolder& home)
{
    std::map<juce::String, juce::String> values;
    if (const auto xml = juce::parseXML(settingsFolderIn(home).getChildFile("Ferrulo.settings")))
        for (const auto* entry : xml->getChildWithTagNameIterator("VALUE"))
            values[entry->getStringAttribute("name")] = entry->getStringAttribute("val");
    return values;
}
} // namespace second_instance

// Both programs change a setting a few milliseconds apart, round after
// round: one an existing setting, the other a new one, in turn. Each save
// reads the file, merges and moves it while no other save can, so after
// every round the file holds both changes, and after a restart every one.
TEST(TwoProcessesOnOneHome, SettingsSavedMillisecondsApartAreAllKept)
{
    using second_instance::set;
    using second_instance::settingsOf;
    using namespace std::chrono_literals;
    TemporaryFolder home;
    const int offsetsMs[] = {0, 0, 1, 2, 3, 5, 7, 10};
    const int roundsPerOffset = 6;
    juce::StringArray lost;
    std::map<juce::String, juce::String> expected;
    {
        HostPage first(home.path());
        HostPage second(home.path());
        ASSERT_TRUE(second_instance::bothRunning(first, second));
        set(first, "first", "0");
        set(second, "second", "0");
        const auto since = std::make_pair(first.process.lineCount(), second.process.lineCount());

        int round = 0;
        for (const auto offset : offsetsMs)
            for (int n = 0; n < roundsPerOffset; ++n)
            {
                const auto value = "v" + juce::String(++round);
                // In turn, each process changes its existing setting or adds a new one.
                const auto firstKey = round % 2 == 0 ? juce::String("first") : "first" + value;
                const auto secondKey = round % 2 == 1 ? juce::String("second") : "second" + value;
                first.send("SET_GLOBAL_SETTING", object({{"key", firstKey}, {"value", value}}));
                std::this_thread::sleep_for(std::chrono::milliseconds(offset));
                second.send("SET_GLOBAL_SETTING", object({{"key", secondKey}, {"value", value}}));
                ASSERT_TRUE(settingsOf(first).isObject());
                ASSERT_TRUE(settingsOf(second).isObject());
                expected["global." + firstKey] = value;
                expected["global." + secondKey] = value;

                auto onDisk = second_instance::settingsOnDisk(home);
                for (const auto& key : {firstKey, secondKey})
                    if (onDisk["global." + key] != value)
                        lost.add(key + " at " + juce::String(offset) + " ms");
            }
        for (auto* host : {&first, &second})
        {
            const auto from = host == &first ? since.first : since.second;
            EXPECT_FALSE(host->process.waitForLine(
                [](const std::string& l) { return l.find("without waiting") != std::string::npos; },
                0ms, from))
                << "a save did not get the lock in time";
        }
    }
    EXPECT_TRUE(lost.isEmpty()) << "lost in the file: " << lost.joinIntoString(", ");

    HostPage again(home.path());
    ASSERT_TRUE(again.connect());
    const auto settings = settingsOf(again);
    juce::StringArray lostAfterRestart;
    for (const auto& [key, value] : expected)
        if (settings[juce::Identifier(key.fromFirstOccurrenceOf("global.", false, false))]
                .toString() != value)
            lostAfterRestart.add(key);
    EXPECT_TRUE(lostAfterRestart.isEmpty()) << lostAfterRestart.joinIntoString(", ");
}
