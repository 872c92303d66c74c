// Every kind of save killed at its move: the host program with the real
// plug-in saves a file once, then, with a library preloaded that kills the
// process (SIGKILL) at the rename onto that file, saves it again through the
// same page event; a third run lists the folder. The earlier file must be
// whole, the temporary file the killed save left must not be listed, and
// that third run's read must delete it.

#include "support/HostPage.h"
#include "support/TemporaryFolder.h"
#include "support/VarObject.h"

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;
using test_support::HostPage;
using test_support::object;

namespace
{
// A run of the host program in a home folder, with the page's socket; with
// `killAt`, killed at the rename onto the file whose path ends so.
class HostRun : public HostPage
{
public:
    explicit HostRun(const std::string& home, const std::string& killAt = {})
        : HostPage(home, {{"LD_PRELOAD", killAt.empty() ? "" : FERRULO_KILL_AT_RENAME_LIBRARY},
                          {"FERRULO_KILL_AT_RENAME", killAt}})
    {
    }
};

struct SaveKind
{
    const char* name;
    // The saved file, relative to the home folder.
    const char* file;
    // Writes the first version; nothing when the test writes it itself.
    std::function<void(HostRun&)> saveFirst;
    std::function<void(HostRun&)> saveAgain;
    // Asks for the listing and checks that it shows the first version once.
    std::function<void(HostRun&)> checkListing;
    // The temporary file's name starts so: a hidden file named after the
    // saved one.
    const char* temporaryPrefix;
};

const char* const dataFolder = "Quorvel/Ferrulo/";

juce::var patchRecord(const char* version)
{
    return object({{"id", "p-mine"}, {"name", "Mine"}, {"version", version}, {"data", "<Patch/>"}});
}

juce::var themeRecord(const char* label)
{
    return object({{"id", "mine"}, {"label", label}, {"color", "#123456"}});
}

const juce::String firstPreset =
    "<?xml version=\"1.0\"?><Props><Anchor0 x=\"0.25\" y=\"0.75\" tension=\"0.5\"/></Props>";

const SaveKind kinds[] = {
    {"patch", "Presets/PatchFiles/Mine.frpatch",
     [](HostRun& run)
     {
         run.send("SAVE_PATCH", patchRecord("first"));
         EXPECT_EQ(run.nextEvent("patchesLoaded").size(), 1);
     },
     [](HostRun& run) { run.send("SAVE_PATCH", patchRecord("second")); },
     [](HostRun& run)
     {
         run.send("GET_ALL_PATCHES", {});
         const auto listed = run.nextEvent("patchesLoaded");
         ASSERT_EQ(listed.size(), 1) << juce::JSON::toString(listed);
         EXPECT_EQ(listed[0]["version"].toString(), "first");
     },
     ".Mine.frpatch."},
    {"theme", "Presets/Themes/mine.json",
     [](HostRun& run)
     {
         run.send("SAVE_THEME_PRESET", themeRecord("First"));
         EXPECT_EQ(run.nextEvent("themesLoaded").size(), 1);
     },
     [](HostRun& run) { run.send("SAVE_THEME_PRESET", themeRecord("Second")); },
     [](HostRun& run)
     {
         run.send("GET_ALL_THEMES", {});
         const auto listed = run.nextEvent("themesLoaded");
         ASSERT_EQ(listed.size(), 1) << juce::JSON::toString(listed);
         EXPECT_EQ(listed[0]["label"].toString(), "First");
     },
     ".mine.json."},
    {"preset", "Presets/LFO/LFO3.frul", nullptr,
     [](HostRun& run)
     {
         const auto id = run.lfoId();
         ASSERT_TRUE(id.startsWith("lfo-")) << id;
         run.send("SAVE_LFO_PRESET", object({{"nodeId", id}, {"slotIndex", 3}, {"isEnv", false}}));
     },
     [](HostRun& run)
     {
         run.send("GET_LFO_THUMBS", object({{"isEnv", false}}));
         const auto bank = run.nextEvent("LFO_PRESET_BANK_UPDATE");
         ASSERT_EQ(bank.size(), 32) << juce::JSON::toString(bank);
         for (int slot = 0; slot < 32; ++slot)
             EXPECT_EQ(bank[slot].isVoid(), slot != 3) << slot;
         EXPECT_EQ(juce::JSON::toString(bank[3], true),
                   R"([{"x": 0.25, "y": 0.75, "tension": 0.5}])");
     },
     ".LFO3.frul."},
    {"settings", "Ferrulo.settings",
     [](HostRun& run)
     {
         run.send("SET_GLOBAL_SETTING", object({{"key", "probe"}, {"value", "first"}}));
         run.send("GET_GLOBAL_SETTINGS", {});
         EXPECT_EQ(run.nextEvent("globalSettingsLoaded")["probe"].toString(), "first");
     },
     [](HostRun& run) {
         run.send("SET_GLOBAL_SETTING", object({{"key", "probe"}, {"value", "second"}}));
     },
     [](HostRun& run)
     {
         run.send("GET_GLOBAL_SETTINGS", {});
         const auto settings = run.nextEvent("globalSettingsLoaded");
         EXPECT_EQ(settings["probe"].toString(), "first") << juce::JSON::toString(settings);
     },
     ".Ferrulo.settings."},
};

void PrintTo(const SaveKind& kind, std::ostream* out)
{
    *out << kind.name;
}

class KilledSave : public ::testing::TestWithParam<SaveKind>
{
protected:
    juce::File file() const
    {
        return juce::File(home.path()).getChildFile(dataFolder).getChildFile(GetParam().file);
    }

    // The files beside the saved one that a save's temporary file would be.
    juce::StringArray temporaryFiles() const
    {
        juce::StringArray names;
        for (const auto& f :
             file().getParentDirectory().findChildFiles(juce::File::findFiles, false))
            if (f.getFileName().startsWith(GetParam().temporaryPrefix))
                names.add(f.getFileName());
        return names;
    }

    TemporaryFolder home;
};
} // namespace

TEST_P(KilledSave, LeavesTheEarlierFileWholeAndItsTemporaryFileUnlisted)
{
    const auto& kind = GetParam();
    if (kind.saveFirst)
    {
        HostRun first(home.path());
        ASSERT_TRUE(first.connect());
        kind.saveFirst(first);
    }
    else
    {
        ASSERT_TRUE(file().getParentDirectory().createDirectory());
        ASSERT_TRUE(file().replaceWithText(firstPreset));
    }
    ASSERT_TRUE(file().existsAsFile());
    const auto before = file().loadFileAsString();
    ASSERT_TRUE(temporaryFiles().isEmpty());

    {
        HostRun killed(home.path(), "/" + file().getFileName().toStdString());
        ASSERT_TRUE(killed.connect());
        kind.saveAgain(killed);
        const auto signal = killed.process.waitForExit(15s);
        ASSERT_TRUE(signal.has_value()) << "the host was not killed at the rename";
        EXPECT_EQ(*signal, SIGKILL);
    }
    EXPECT_EQ(file().loadFileAsString(), before) << "the earlier file is whole";
    EXPECT_EQ(temporaryFiles().size(), 1) << "the killed save left its temporary file";

    {
        HostRun next(home.path());
        ASSERT_TRUE(next.connect());
        kind.checkListing(next);
    }
    EXPECT_TRUE(temporaryFiles().isEmpty()) << temporaryFiles().joinIntoString(" ");
    EXPECT_EQ(file().loadFileAsString(), before);
}

INSTANTIATE_TEST_SUITE_P(EveryKindOfSave, KilledSave, ::testing::ValuesIn(kinds),
                         [](const auto& test) { return std::string(test.param.name); });
