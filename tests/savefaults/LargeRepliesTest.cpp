// What a user keeps reaches the page at any size the plug-in accepts,
// through the host program with the real plug-in and the page's socket: a
// setting, and a patch library, whose reply alone is larger than the bound
// on what may wait for a page are sent whole (the setting after a restart
// too), and the page's socket stays open. A patch save that would make the
// library's reply larger than the page is sent is refused with a console
// line and changes nothing; a library already past that is still sent, and
// the console says so once, until the library is within the bound again.

#include "support/HostPage.h"
#include "support/TemporaryFolder.h"
#include "support/VarObject.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using test_support::HostPage;
using test_support::object;

namespace
{
constexpr auto largeReplyTimeout = 120s;

class LargeReplies : public ::testing::Test
{
protected:
    juce::File patches() const
    {
        return juce::File(home.path()).getChildFile("Quorvel/Ferrulo/Presets/PatchFiles");
    }

    // Writes a patch file of that record, as a save writes it.
    void writePatch(const juce::String& id, int previewCharacters) const
    {
        ASSERT_TRUE(patches().createDirectory());
        ASSERT_TRUE(patches()
                        .getChildFile(id + ".frpatch")
                        .replaceWithText(juce::JSON::toString(patch(id, previewCharacters))));
    }

    // A patch record whose preview holds `previewCharacters` characters.
    static juce::var patch(const juce::String& id, int previewCharacters)
    {
        return object({{"id", id},
                       {"name", id},
                       {"preview", "data:image/png;base64," +
                                       juce::String::repeatedString("A", previewCharacters)},
                       {"data", "<Patch/>"}});
    }

    // The page's socket is still open: a small request is answered.
    static void expectStillOpen(HostPage& host)
    {
        host.send("GET_ALL_THEMES", {});
        EXPECT_TRUE(host.nextEvent("themesLoaded").isArray()) << "the page's socket was closed";
        EXPECT_FALSE(host.socket->failed);
    }

    static juce::StringArray idsOf(const juce::var& records)
    {
        juce::StringArray ids;
        if (const auto* array = records.getArray())
            for (const auto& record : *array)
                ids.add(record["id"].toString());
        return ids;
    }

    TemporaryFolder home;
};
} // namespace

TEST_F(LargeReplies, ASettingLargerThanTheBacklogBoundReachesThePageAndAfterARestart)
{
    // In Base64 about 75 MB: more than the 64 MB that may wait for a page.
    const int length = 56'000'000;
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run == 0 ? "as stored" : "after a restart");
        HostPage host(home.path());
        ASSERT_TRUE(host.connect());
        ASSERT_TRUE(host.waitUntilRunning());
        if (run == 0)
            host.send(
                "SET_GLOBAL_SETTING",
                object({{"key", "big"}, {"value", juce::String::repeatedString("x", length)}}));
        host.send("GET_GLOBAL_SETTINGS", {});
        const auto settings = host.nextEvent("globalSettingsLoaded", largeReplyTimeout);
        const auto big = settings["big"].toString();
        EXPECT_EQ(big.length(), length);
        EXPECT_TRUE(big.containsOnly("x"));
        EXPECT_EQ(settings["tagCategories"].toString(), "music,soundDesign");
        expectStillOpen(host);
    }
}

// A library larger than the bound on what may wait for a page is listed
// whole; a save that would take it past what the page is sent is refused:
// no file, no reply, a console line.
TEST_F(LargeReplies, APatchLibraryIsSentWholeAndASaveBeyondTheReplyLimitIsRefused)
{
    // Five files of 16 million characters: 80 million bytes of JSON, more
    // than 100 MB in Base64.
    ASSERT_TRUE(patches().createDirectory());
    juce::StringArray stored;
    const auto write = [&](int i)
    {
        const auto id = "p-" + juce::String(i);
        ASSERT_TRUE(patches()
                        .getChildFile(id + ".frpatch")
                        .replaceWithText(juce::JSON::toString(patch(id, 16'000'000))));
        stored.add(id);
    };
    for (int i = 0; i < 5; ++i)
        write(i);
    const auto namesOnDisk = [this]
    {
        juce::StringArray names;
        for (const auto& file : patches().findChildFiles(juce::File::findFiles, false))
            names.add(file.getFileName());
        names.sort(false);
        return names;
    };

    HostPage host(home.path());
    ASSERT_TRUE(host.connect());
    ASSERT_TRUE(host.waitUntilRunning());
    host.send("GET_ALL_PATCHES", {});
    const auto listed = host.nextEvent("patchesLoaded", largeReplyTimeout);
    EXPECT_EQ(idsOf(listed), stored);
    if (listed.size() == 5)
    {
        EXPECT_EQ(listed[4]["preview"].toString().length(), 16'000'000 + 22);
    }
    expectStillOpen(host);

    // With a sixth such file the library is just below the 96 MiB of JSON
    // whose Base64 is the limit; five million characters more would pass it.
    write(5);
    const auto before = namesOnDisk();
    const auto since = host.process.lineCount();
    host.send("SAVE_PATCH", patch("p-huge", 5'000'000));
    const auto line =
        host.waitForLine([](const std::string& l) { return l.find("p-huge") != std::string::npos; },
                         largeReplyTimeout, since);
    ASSERT_TRUE(line.has_value()) << "no console line";
    EXPECT_EQ(*line, "[Quorvel] The patch \"p-huge\" was not saved: the patch library would "
                     "grow larger than the editor page can be sent.");
    expectStillOpen(host);
    EXPECT_FALSE(host.passedOver.contains("patchesLoaded")) << "the page's list is left as it was";
    EXPECT_EQ(namesOnDisk(), before);
}

// Seven files of 14.5 million characters: more than the 96 MiB of JSON the
// page is sent at once. Each listing is sent; the first says so on the
// console, the next says nothing more; a deletion that brings the library
// back within the bound, and a later listing past it again, say so again.
TEST_F(LargeReplies, ALibraryPastTheReplyBoundIsSentAndTheConsoleSaysSoOnce)
{
    for (int i = 0; i < 7; ++i)
        writePatch("p-" + juce::String(i), 14'500'000);
    HostPage host(home.path());
    ASSERT_TRUE(host.connect());
    ASSERT_TRUE(host.waitUntilRunning());
    const auto saysSo = [](const std::string& l)
    { return l.find("is larger than the editor page can be sent") != std::string::npos; };
    // (The test above reads such a library whole; here it is only waited for.)
    const auto list = [&host]
    {
        host.send("GET_ALL_PATCHES", {});
        EXPECT_TRUE(host.waitForEvent("patchesLoaded", largeReplyTimeout)) << "the library is sent";
    };

    auto since = host.process.lineCount();
    list();
    const auto line = host.process.waitForLine(saysSo, 10s, since);
    ASSERT_TRUE(line.has_value()) << "no console line";
    EXPECT_EQ(*line, "[Quorvel] The patch library in \"" +
                         patches().getFullPathName().toStdString() +
                         "\" is larger than the editor page can be sent (its reply about 129 MB, "
                         "at most 128 MB): it is sent all the same, but the page may not take it, "
                         "and patches are saved again only once some are deleted.");
    since = host.process.lineCount();
    list();
    EXPECT_FALSE(host.process.waitForLine(saysSo, 0ms, since)) << "said once";

    host.send("DELETE_PATCH", object({{"id", "p-6"}}));
    EXPECT_TRUE(host.waitForEvent("patchesLoaded", largeReplyTimeout));
    EXPECT_FALSE(host.process.waitForLine(saysSo, 0ms, since)) << "within the bound";

    writePatch("p-6", 14'500'000);
    since = host.process.lineCount();
    list();
    EXPECT_TRUE(host.process.waitForLine(saysSo, 10s, since)) << "past the bound again";
    expectStillOpen(host);
}
