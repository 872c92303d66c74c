// The files a user keeps, as the host program with the real plug-in meets
// them at its start and through the page: a FIFO in place of the settings
// file or of a theme, patch or preset file (the host must start and every
// listing answer), and the user's own files named like another file's
// temporary file of an earlier form, which saves must keep. What the page
// lists and what is on disk afterwards.

#include "support/HostPage.h"
#include "support/TemporaryFolder.h"
#include "support/VarObject.h"
#include "support/WatchedFifo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace std::chrono_literals;
using test_support::HostPage;
using test_support::object;

namespace
{
class UsersFiles : public ::testing::Test
{
protected:
    juce::File settingsFolder() const
    {
        return juce::File(home.path()).getChildFile("Quorvel/Ferrulo");
    }
    juce::File data() const { return settingsFolder().getChildFile("Presets"); }

    static bool isFifo(const juce::File& file)
    {
        struct stat status = {};
        return ::lstat(file.getFullPathName().toRawUTF8(), &status) == 0 &&
               S_ISFIFO(status.st_mode);
    }

    static juce::StringArray namesIn(const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles(juce::File::findFiles, false))
            names.add(file.getFileName());
        names.sort(false);
        return names;
    }

    static void write(const juce::File& file, const juce::var& record)
    {
        ASSERT_TRUE(file.getParentDirectory().createDirectory());
        ASSERT_TRUE(file.replaceWithText(juce::JSON::toString(record)));
    }

    TemporaryFolder home;
};

juce::StringArray valuesOf(const juce::var& records, const char* key)
{
    juce::StringArray values;
    if (const auto* array = records.getArray())
        for (const auto& record : *array)
            values.add(record[key].toString());
    values.sort(false);
    return values;
}
} // namespace

// The host starts within its usual time and answers every listing; the
// FIFO that stood for the settings file is kept beside as a damaged file,
// and the console says so once the plug-in is bound (it opened the settings
// before); the others stay where they are, unread.
TEST_F(UsersFiles, AFifoInPlaceOfAnyFileDoesNotStopTheHost)
{
    for (const auto& folder : {settingsFolder(), data().getChildFile("Themes"),
                               data().getChildFile("PatchFiles"), data().getChildFile("LFO")})
        ASSERT_TRUE(folder.createDirectory());
    const test_support::WatchedFifo fifos[] = {
        test_support::WatchedFifo(settingsFolder().getChildFile("Ferrulo.settings"), 10s),
        test_support::WatchedFifo(data().getChildFile("Themes/odd.json"), 10s),
        test_support::WatchedFifo(data().getChildFile("PatchFiles/Odd.frpatch"), 10s),
        test_support::WatchedFifo(data().getChildFile("LFO/LFO1.frul"), 10s),
    };
    write(data().getChildFile("PatchFiles/Mine.frpatch"),
          object({{"id", "p-mine"}, {"name", "Mine"}}));

    {
        HostPage host(home.path());
        ASSERT_TRUE(host.connect(20s)) << "the host did not start";
        ASSERT_TRUE(host.waitUntilRunning());
        const auto setAside = [](const std::string& l)
        { return l.find("set aside as") != std::string::npos; };
        const auto line = host.process.waitForLine(setAside, 0ms, 0);
        ASSERT_TRUE(line.has_value()) << "no console line";
        EXPECT_EQ(*line, "[Quorvel] The settings file could not be read and was set aside as \"" +
                             settingsFolder()
                                 .getChildFile("Ferrulo.settings.damaged")
                                 .getFullPathName()
                                 .toStdString() +
                             "\"; the settings start afresh.");

        host.send("GET_GLOBAL_SETTINGS", {});
        EXPECT_EQ(host.nextEvent("globalSettingsLoaded")["tagCategories"].toString(),
                  "music,soundDesign");
        host.send("GET_ALL_THEMES", {});
        EXPECT_EQ(juce::JSON::toString(host.nextEvent("themesLoaded"), true), "[]");
        host.send("GET_ALL_PATCHES", {});
        EXPECT_EQ(valuesOf(host.nextEvent("patchesLoaded"), "id"), juce::StringArray("p-mine"));
        host.send("GET_LFO_THUMBS", object({{"isEnv", false}}));
        const auto bank = host.nextEvent("LFO_PRESET_BANK_UPDATE");
        EXPECT_EQ(bank.size(), 32);
        for (int slot = 0; slot < bank.size(); ++slot)
            EXPECT_TRUE(bank[slot].isVoid()) << slot;
    }
    for (const auto& fifo : fifos)
        EXPECT_FALSE(fifo.waitedOn()) << "the host waited on a FIFO";

    EXPECT_EQ(namesIn(settingsFolder()),
              juce::StringArray("Ferrulo.settings", "Ferrulo.settings.damaged"));
    EXPECT_TRUE(isFifo(settingsFolder().getChildFile("Ferrulo.settings.damaged")));
    EXPECT_TRUE(isFifo(data().getChildFile("Themes/odd.json")));
    EXPECT_TRUE(isFifo(data().getChildFile("PatchFiles/Odd.frpatch")));
    EXPECT_TRUE(isFifo(data().getChildFile("LFO/LFO1.frul")));
}

// Saving the patch "Riser" twice and the theme "mine" keeps the user's
// "Riser_temp1", "Riser_tempfade", ".beat_temp2" and "mine_temp1": listed,
// and on disk. A settings file in UTF-16 is read as the user left it.
TEST_F(UsersFiles, SavesKeepTheUsersFilesNamedLikeTemporaryFiles)
{
    const auto patches = data().getChildFile("PatchFiles");
    const auto themes = data().getChildFile("Themes");
    for (const auto* name : {"Riser_temp1", "Riser_tempfade", ".beat_temp2"})
        write(patches.getChildFile(juce::String(name) + ".frpatch"),
              object({{"id", "p-" + juce::String(name)}, {"name", name}}));
    write(themes.getChildFile("mine_temp1.json"), object({{"id", "mine-temp1"}}));
    {
        const juce::String text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PROPERTIES>\r\n"
            "  <VALUE name=\"global.tagCategories\" val=\"music\"/>\r\n"
            "  <VALUE name=\"global.smallGrid\" val=\"1\"/>\r\n</PROPERTIES>\r\n";
        juce::MemoryOutputStream utf16;
        utf16.writeShort((short)0xfeff);
        for (const auto c : text)
            utf16.writeShort((short)c);
        ASSERT_TRUE(settingsFolder().createDirectory());
        ASSERT_TRUE(settingsFolder()
                        .getChildFile("Ferrulo.settings")
                        .replaceWithData(utf16.getData(), utf16.getDataSize()));
    }

    {
        HostPage host(home.path());
        ASSERT_TRUE(host.connect());
        const auto riser = object({{"id", "p-riser"}, {"name", "Riser"}});
        host.send("SAVE_PATCH", riser);
        EXPECT_EQ(host.nextEvent("patchesLoaded").size(), 4);
        host.send("SAVE_PATCH", riser);
        EXPECT_EQ(host.nextEvent("patchesLoaded").size(), 4);
        host.send("SAVE_THEME_PRESET", object({{"id", "mine"}, {"label", "Mine"}}));
        EXPECT_EQ(valuesOf(host.nextEvent("themesLoaded"), "id"),
                  juce::StringArray("mine", "mine-temp1"));

        host.send("GET_ALL_PATCHES", {});
        EXPECT_EQ(valuesOf(host.nextEvent("patchesLoaded"), "name"),
                  juce::StringArray(".beat_temp2", "Riser", "Riser_temp1", "Riser_tempfade"));
        host.send("GET_GLOBAL_SETTINGS", {});
        const auto settings = host.nextEvent("globalSettingsLoaded");
        EXPECT_EQ(settings["tagCategories"].toString(), "music");
        EXPECT_EQ(settings["smallGrid"], juce::var(true));
    }
    EXPECT_EQ(namesIn(patches), juce::StringArray(".beat_temp2.frpatch", "Riser.frpatch",
                                                  "Riser_temp1.frpatch", "Riser_tempfade.frpatch"));
    EXPECT_EQ(namesIn(themes), juce::StringArray("mine.json", "mine_temp1.json"));
    EXPECT_EQ(namesIn(settingsFolder()), juce::StringArray("Ferrulo.settings"));
}
