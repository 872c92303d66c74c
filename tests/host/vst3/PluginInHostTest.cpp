// The real plug-in as REAPER's VST3 host sees it: buses, audio, state, and a
// host that is not REAPER.

#include "support/HostedPlugin.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
namespace Vst = Steinberg::Vst;

// Runs `blocks` stereo blocks through the plug-in on a thread of its own (the
// audio thread); true when every output sample equals its input sample.
bool passesAudioThrough(vst3host::PluginInstance& plugin, int blocks)
{
    // At 48 kHz a block is 256 frames, about 5.3 ms; the buffers are sized once and not resized,
    // so the channel pointers taken from them stay valid for the whole run.
    constexpr int frames = 256;
    bool identical = true;
    std::thread audio(
        [&]
        {
            std::vector<float> inL(frames), inR(frames), outL(frames), outR(frames);
            const float* in[] = {inL.data(), inR.data()};
            float* out[] = {outL.data(), outR.data()};
            for (int b = 0; b < blocks; ++b)
            {
                for (int i = 0; i < frames; ++i)
                {
                    // The sample number runs on across blocks, so the sine has no jump at a block
                    // edge: sample 0 of block 1 is n = 256.
                    const int n = b * frames + i;
                    inL[static_cast<size_t>(i)] = std::sin(0.013f * static_cast<float>(n));
                    // The right channel differs from the left, so swapped channels fail the
                    // comparison. As 7 does not divide 256, the spikes also move between blocks:
                    // at sample 0 in block 0, at sample 3 (n = 259) in block 1, which shows up a
                    // block that is delivered late.
                    inR[static_cast<size_t>(i)] = (n % 7 == 0) ? -0.999f : 0.25f;
                }
                vst3host::Transport transport;
                // Even blocks are stopped and odd ones playing, so the audio must come through in
                // both transport states and across each change.
                transport.playing = b % 2 == 1;
                transport.positionSeconds = b * frames / 48000.0;
                // The call stands left of the && so that every block is still processed after one
                // has failed.
                identical = plugin.process(in, out, 2, frames, transport) && identical;
                identical = identical && outL == inL && outR == inR;
            }
        });
    // The thread works on this function's locals by reference, so it must end before the return;
    // the join also makes its last write to the plain bool visible here.
    audio.join();
    return identical;
}
} // namespace

TEST(PluginInHost, DeclaresOneStereoInputAndOutputAndAMidiInput)
{
    HostedPlugin plugin(FERRULO_VST3_BUNDLE);
    ASSERT_NE(plugin.instance, nullptr);
    auto& p = *plugin.instance;
    // These two counts are fatal when wrong because the loop below asks for bus 0 in both
    // directions.
    ASSERT_EQ(p.busCount(Vst::kAudio, Vst::kInput), 1);
    ASSERT_EQ(p.busCount(Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ(p.busCount(Vst::kEvent, Vst::kInput), 1);
    EXPECT_EQ(p.busCount(Vst::kEvent, Vst::kOutput), 0);
    struct Case
    {
        Vst::BusDirection direction;
        const char16_t* name;
    };
    for (const Case c : {Case{Vst::kInput, u"Input"}, Case{Vst::kOutput, u"Output"}})
    {
        SCOPED_TRACE(c.direction);
        const auto info = p.busInfo(Vst::kAudio, c.direction, 0);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(info.name)), c.name);
        EXPECT_EQ(info.channelCount, 2);
        EXPECT_EQ(info.busType, Vst::kMain);
        EXPECT_NE(info.flags & Vst::BusInfo::kDefaultActive, 0u);
        EXPECT_EQ(p.arrangement(c.direction, 0), Vst::SpeakerArr::kStereo);
    }
}

TEST(PluginInHost, PassesAudioThroughUnchanged)
{
    HostedPlugin plugin(FERRULO_VST3_BUNDLE);
    ASSERT_NE(plugin.instance, nullptr);
    // 40 blocks are 10240 frames, about 0.2 s, half of them with the transport playing.
    EXPECT_TRUE(passesAudioThrough(*plugin.instance, 40));
}

TEST(PluginInHost, StateSurvivesASaveAndRestoreIntoAnotherInstance)
{
    HostedPlugin first(FERRULO_VST3_BUNDLE);
    ASSERT_NE(first.instance, nullptr);
    const auto saved = first.instance->saveState();
    auto second = first.newInstance();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->restoreState(saved));
    // Compares whole blobs, so what JUCE's wrapper adds must come back the same as well.
    EXPECT_EQ(second->saveState(), saved);
}

TEST(PluginInHost, HostStreamsCarryAStateBlobBothWays)
{
    // The probe keeps exactly the bytes it is given (JUCE's wrapper appends
    // its own data when saving and takes it off when restoring), so this
    // checks the host's streams rather than a plug-in's state format.
    HostedPlugin probe(PROBE_VST3_BUNDLE);
    ASSERT_NE(probe.instance, nullptr);
    auto other = probe.newInstance();
    ASSERT_NE(other, nullptr);
    for (const std::size_t size : {std::size_t{1}, std::size_t{4096}, std::size_t{70000}})
    {
        SCOPED_TRACE(size);
        std::vector<std::uint8_t> blob(size);
        // 31 is odd, so the pattern takes all 256 byte values before it repeats (7, 38, 69, ...);
        // bytes dropped or moved by less than 256 places change the comparison.
        for (std::size_t i = 0; i < size; ++i)
            blob[i] = static_cast<std::uint8_t>(i * 31 + 7);
        ASSERT_TRUE(probe.instance->restoreState(blob));
        const auto saved = probe.instance->saveState();
        // Fatal when too short, as the comparison below reads `size` bytes from `saved`. More
        // bytes than that are expected, from the wrapper.
        ASSERT_GE(saved.size(), size);
        EXPECT_TRUE(std::equal(blob.begin(), blob.end(), saved.begin()));
        ASSERT_TRUE(other->restoreState(saved));
        // Here the lengths must match too: if the appended data were not taken off on restore, the
        // second save would be longer than the first.
        EXPECT_EQ(other->saveState(), saved);
    }
}

TEST(PluginInHost, LoadsAndPassesAudioInAHostWithoutReaper)
{
    HostedPlugin plugin(FERRULO_VST3_BUNDLE, HostedPlugin::Host::PlainVst3);
    ASSERT_NE(plugin.instance, nullptr);
    EXPECT_FALSE(plugin.instance->askedForReaper());
    EXPECT_TRUE(passesAudioThrough(*plugin.instance, 8));
    // The simulated REAPER exists in this test too, so a hook or a console line that reached it
    // would be seen here.
    EXPECT_EQ(plugin.reaper.hookCount("timer"), 0u);
    EXPECT_EQ(plugin.reaper.console(), "");
}
