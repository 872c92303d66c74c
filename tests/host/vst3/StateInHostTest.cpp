// The real plug-in's state through the VST3 host's state streams: what it
// saves, what it restores, what it refuses, and a restore while audio runs.

#include "support/HostedPlugin.h"

#include "platform/vst3host/StateBlob.h"
#include "support/StateBlobBytes.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Later tests lean on details of this text: the id "macro-a" is the name of a script file to keep,
// theme="dark" is searched for and replaced, and the escaped ampersand has to survive parsing and
// writing.
const std::string restoredText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
    "<Ferrulo selected_slot=\"slot-1\" Width=\"1000\" Height=\"700\" theme=\"dark\" "
    "edgesOnTop=\"1\">"
    "<Params><Param1 id=\"knob-1\" FX=\"-1\" Param=\"2\" BaseValue=\"0.5\"/></Params>"
    "<Macros Assign=\"-1\"><Macro1 id=\"macro-a\" Value=\"0.25\" Text=\"A &amp; B\">"
    "<Param1 id=\"control-1\" ModDepth=\"0.5\"/></Macro1></Macros>"
    "<Comments/><Slots><Slot1 id=\"slot-1\" Name=\"Slot1\"/></Slots></Ferrulo>";

std::string xmlOf(const Bytes& state)
{
    const auto text = state_blob_bytes::textOf(state);
    // The fallback text contains none of the parts looked for, so an unreadable blob fails those
    // checks with a readable message.
    return text.value_or("(no blob)");
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}
} // namespace

TEST(StateInHost, ARestoredStateComesBackFromTheHostStreamsAndMovesToAnotherInstance)
{
    HostedPlugin plugin(FERRULO_VST3_BUNDLE);
    ASSERT_NE(plugin.instance, nullptr);
    ASSERT_TRUE(plugin.instance->restoreState(state_blob_bytes::make(restoredText)));

    const auto saved = plugin.instance->saveState();
    const auto xml = xmlOf(saved);
    // Position 0 means that the saved text starts with the declaration, both line ends and the
    // root element.
    EXPECT_EQ(xml.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Ferrulo "), 0u) << xml;
    // Looks for parts rather than the whole text, so the plug-in may order its attributes
    // differently or add others.
    for (const char* part : {"Width=\"1000\"", "theme=\"dark\"", "edgesOnTop=\"1\"",
                             "<Macro1 id=\"macro-a\"", "Value=\"0.25\"", "Text=\"A &amp; B\"",
                             "ModDepth=\"0.5\"", "BaseValue=\"0.5\"", "<Slot1 id=\"slot-1\""})
        EXPECT_TRUE(contains(xml, part)) << part << "\n" << xml;
    EXPECT_FALSE(contains(xml, "cyberpunk")) << xml;
    // The host program reads the plug-in's blobs whole; the blob restored
    // above is the host's own writer's.
    EXPECT_EQ(vst3host::xmlOfStateBlob(saved), xml);
    // The plug-in's blob is byte for byte what the host's writer makes of its
    // text (length field and closing zero included); JUCE's wrapper appends
    // its private data (the bypass state) after it and takes it off again
    // before a restore reaches the plug-in.
    const auto own = vst3host::stateBlobOf(xml);
    // Strictly larger, since the wrapper's data follows the plug-in's own; it also keeps the
    // comparison below within `saved`.
    ASSERT_GT(saved.size(), own.size());
    EXPECT_TRUE(std::equal(own.begin(), own.end(), saved.begin()));

    auto other = plugin.newInstance();
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->restoreState(saved));
    // The second instance got the wrapper's data along with the text, so equal blobs show that it
    // was neither lost nor added twice.
    EXPECT_EQ(other->saveState(), saved);
}

TEST(StateInHost, RefusedBlobsLeaveTheStateAsItWas)
{
    HostedPlugin plugin(FERRULO_VST3_BUNDLE, HostedPlugin::Host::PlainVst3);
    ASSERT_NE(plugin.instance, nullptr);
    ASSERT_TRUE(plugin.instance->restoreState(state_blob_bytes::make(restoredText)));
    // Taken after a restore, so that a refused blob which reset the plug-in to its defaults would
    // be noticed.
    const auto before = plugin.instance->saveState();
    const auto good = state_blob_bytes::make(restoredText);

    // "not XML" and "another root" are packed by the same helper as the good blob, so only their
    // text can get them refused; the other cases are already broken as blobs.
    const std::pair<const char*, Bytes> cases[] = {
        {"garbage", Bytes(300, 0xa5)},
        {"truncated", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 3))},
        {"not XML", state_blob_bytes::make("{\"json\": true}")},
        {"another root", state_blob_bytes::make("<Other><Macros/></Other>")},
        {"wrong magic", Bytes{'V', 'C', '2', '?', 5, 0, 0, 0, '<', 'a', '/', '>', 0, 0}},
    };
    for (const auto& [what, blob] : cases)
    {
        // The return value is left unchecked; what counts is the state afterwards. All cases run
        // on one instance, so each also starts from what the earlier ones left.
        plugin.instance->restoreState(blob);
        EXPECT_EQ(plugin.instance->saveState(), before) << what;
    }
}

TEST(StateInHost, RestoreDeletesOrphanScriptsOfItsProjectOnly)
{
    HostedPlugin plugin(FERRULO_VST3_BUNDLE);
    ASSERT_NE(plugin.instance, nullptr);
    // An unsaved project's carrier folder.
    const fs::path folder = fs::path(plugin.resource.path()) / "Effects" / "Quorvel" / "Untitled_0";
    const fs::path otherProject =
        fs::path(plugin.resource.path()) / "Effects" / "Quorvel" / "Other_1f";
    // Both folders get the same two files. The restored text has a macro "macro-a" and nothing
    // called "lfo-gone", so only the second is an orphan, and only the folder tells which one may
    // go.
    for (const auto& dir : {folder, otherProject})
    {
        // The folder must exist first, because an ofstream does not create it and would fail
        // silently.
        fs::create_directories(dir);
        for (const char* name : {"macro-a.jsfx", "lfo-gone.jsfx"})
            std::ofstream(dir / name) << "desc:Quorvel\r\n";
    }

    ASSERT_TRUE(plugin.instance->restoreState(state_blob_bytes::make(restoredText)));

    EXPECT_TRUE(fs::exists(folder / "macro-a.jsfx"));
    EXPECT_FALSE(fs::exists(folder / "lfo-gone.jsfx"));
    EXPECT_TRUE(fs::exists(otherProject / "macro-a.jsfx"));
    EXPECT_TRUE(fs::exists(otherProject / "lfo-gone.jsfx"));
}

TEST(StateInHost, RestoresIntoAnInstanceWhileItsAudioRuns)
{
    HostedPlugin plugin(FERRULO_VST3_BUNDLE);
    ASSERT_NE(plugin.instance, nullptr);
    auto& instance = *plugin.instance;

    // The two threads share these three flags and counters, hence the atomics. Until the join
    // below, no fatal assertion may be used: returning with the thread still joinable would end
    // the whole process.
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<bool> identical{true};
    std::thread audio(
        [&]
        {
            constexpr int frames = 128;
            std::vector<float> inL(frames, 0.5f), inR(frames, -0.25f), outL(frames), outR(frames);
            const float* in[] = {inL.data(), inR.data()};
            float* out[] = {outL.data(), outR.data()};
            vst3host::Transport transport;
            transport.playing = true;
            while (!stop.load())
            {
                const bool ok = instance.process(in, out, 2, frames, transport);
                // Only ever set to false, so one bad block is remembered however many good ones
                // follow.
                if (!ok || outL != inL || outR != inR)
                    identical = false;
                transport.positionSeconds += frames / 48000.0;
                ++blocks;
            }
        });

    const auto first = state_blob_bytes::make(restoredText);
    std::string second = restoredText;
    // The 12 is the length of theme="dark", quotes included; the new value is as long, so only the
    // theme differs between the two states.
    second.replace(second.find("theme=\"dark\""), 12, "theme=\"lite\"");
    for (int i = 0; i < 40; ++i)
    {
        // Even rounds restore the dark theme and odd ones the lite theme; the last round is 39, so
        // the lite theme must be what remains.
        instance.restoreState(i % 2 == 0 ? first : state_blob_bytes::make(second));
        // Ticking the timer and pumping the run loop on this thread gives work that a restore puts
        // off a chance to run while audio goes on.
        plugin.reaper.fireTimer();
        plugin.host.pump(std::chrono::milliseconds(1));
    }
    // The restores may finish before the audio thread has done much, so wait until at least 100
    // blocks have been compared.
    while (blocks.load() < 100)
        std::this_thread::yield();
    stop = true;
    audio.join();

    EXPECT_TRUE(identical.load());
    EXPECT_TRUE(contains(xmlOf(instance.saveState()), "theme=\"lite\""));
}
