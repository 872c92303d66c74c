// Two host programs on one account (one home folder), each with the real
// plug-in and the page's socket: while the second lists a library without
// pause, every save of the first reaches its file and its reply, for
// patches, themes and LFO presets; the listing never removes the first's
// temporary file. And a save whose temporary file is removed before its move
// says so on the console, keeps the earlier file and sends no reply.

#include "support/HostPage.h"
#include "support/TemporaryFolder.h"
#include "support/VarObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace std::chrono_literals;
using test_support::HostPage;
using test_support::object;

// Named apart: the suite's sources are compiled in one batch.
namespace second_instance
{
const char* const dataFolder = "Quorvel/Ferrulo/Presets/";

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
    ASSERT_TRUE(saving.connect());
    ASSERT_TRUE(listing.connect());
    ASSERT_TRUE(saving.waitUntilRunning());
    ASSERT_TRUE(listing.waitUntilRunning());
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
