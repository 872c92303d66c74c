// The real plug-in in the VST3 host inside a simulated REAPER project: a
// tempo-synced LFO linked to an effect parameter moves that parameter while
// the host's transport plays, leaves it alone while the transport stands,
// and follows the position when the host loops and changes tempo.

#include "ReaperCallWrap.h"
#include "platform/reaper/Guid.h"
#include "platform/vst3host/StateBlob.h"
#include "support/HostedPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int frames = 512;

// Parameter writes made from the audio thread.
thread_local bool onAudioThread = false;
std::atomic<int> audioParameterWrites{0};

struct CountAudioWrites
{
    template <std::size_t index, typename Result, typename... Args>
    static Result call(Result (*real)(Args...), Args... args)
    {
        if (index == reaper_api::index::TrackFX_SetParamNormalized && onAudioThread)
            ++audioParameterWrites;
        return real(args...);
    }
};

class ModulationInHost : public ::testing::Test
{
protected:
    ModulationInHost()
    {
        reaper.setProjectPath(reaper.currentProject(), plugin.resource.path() + "/Host Test.RPP");
        slotTrack = reaper.addTrack("Slot 1");
        synth = reaper.addTrack("Synth");
        api<reaper::fn::TrackFX_AddByName>("TrackFX_AddByName")(synth, "VST3: SimFilter", false,
                                                                -1);
        setParam(0.2);

        plugin.services.getApi = [this](const char* name)
        { return reaper_call_wrap::wrap<CountAudioWrites>(name, reaper.getReaperApi(name)); };
        plugin.instance = plugin.newInstance();
    }

    template <typename Fn> Fn api(const char* name) { return reaper.function<Fn>(name); }

    double param()
    {
        return api<reaper::fn::TrackFX_GetParamNormalized>("TrackFX_GetParamNormalized")(synth, 0,
                                                                                         1);
    }
    void setParam(double v)
    {
        api<reaper::fn::TrackFX_SetParamNormalized>("TrackFX_SetParamNormalized")(synth, 0, 1, v);
    }

    // A knob on the synth's second parameter at base 0.2, and a synced LFO
    // (a rising ramp, one cycle per quarter note) linked to it at depth 0.5.
    std::string graphXml()
    {
        const auto slotGuid =
            simreaper::guidBytesText(api<reaper::fn::GetTrackGUID>("GetTrackGUID")(slotTrack));
        const std::string slotId = "slot-00000000000000000000000000000001";
        const std::string lfoId = "lfo-00000000000000000000000000000002";
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<Ferrulo selected_slot=\"" +
               slotId +
               "\">"
               "<Params><Param1 id=\"knob-00000000000000000000000000000003\" Track=\"2\" "
               "FX=\"0\" Param=\"1\" BaseValue=\"0.2\"/></Params>"
               "<Macros><LFO1 id=\"" +
               lfoId + "\" selected_slot=\"" + slotId +
               "\">"
               "<Props nodeMode=\"LFO\" mode=\"Sync\" rate=\"1/4\" triggerPlay=\"1\">"
               "<Anchor1 x=\"0\" y=\"0\" tension=\"0.5\"/>"
               "<Anchor2 x=\"1\" y=\"1\" tension=\"0.5\"/></Props>"
               "<Param1 id=\"control-00000000000000000000000000000004\" ModDepth=\"0.5\"/>"
               "</LFO1></Macros><Comments/>"
               "<Slots><Slot1 id=\"" +
               slotId + "\" TrackGUID=\"" + slotGuid + "\"/></Slots></Ferrulo>";
    }

    // `blocks` blocks on a thread of their own, the transport moving from
    // `ppq` at `bpm` while it plays (back to `loopStart` at `loopEnd`);
    // then one timer tick on the main thread. The position afterwards.
    double runBlocks(int blocks, bool playing, double bpm, double ppq, double loopStart = 0.0,
                     double loopEnd = 1e9)
    {
        ppq = HostedPlugin::runBlocks(*instance, {.blocks = blocks,
                                                  .frames = frames,
                                                  .sampleRate = sampleRate,
                                                  .playing = playing,
                                                  .bpm = bpm,
                                                  .ppq = ppq,
                                                  .loopStart = loopStart,
                                                  .loopEnd = loopEnd,
                                                  .onAudioThread = [] { onAudioThread = true; }});
        reaper.fireTimer();
        plugin.host.pump(std::chrono::milliseconds(0));
        return ppq;
    }

    HostedPlugin plugin{FERRULO_VST3_BUNDLE, HostedPlugin::Host::Reaper,
                        HostedPlugin::Start::later};
    simreaper::SimulatedReaper& reaper = plugin.reaper;
    std::unique_ptr<vst3host::PluginInstance>& instance = plugin.instance;
    MediaTrack* slotTrack = nullptr;
    MediaTrack* synth = nullptr;
};
} // namespace

TEST_F(ModulationInHost, ASyncedLfoMovesItsParameterWhilePlayingAndLeavesItAloneWhenStopped)
{
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->restoreState(vst3host::stateBlobOf(graphXml())));
    for (int tick = 0; tick < 3; ++tick)
        runBlocks(1, false, 120.0, 0.0);

    // Playing at 120 bpm: a quarter note is 24,000 samples, so the ramp is
    // sampled at a new place every block.
    std::vector<double> seen;
    double ppq = 0.0;
    for (int batch = 0; batch < 12; ++batch)
    {
        ppq = runBlocks(5, true, 120.0, ppq);
        seen.push_back(param());
    }
    int moves = 0;
    for (std::size_t i = 1; i < seen.size(); ++i)
        moves += std::abs(seen[i] - seen[i - 1]) > 0.001 ? 1 : 0;
    EXPECT_GE(moves, 8) << "the parameter follows the LFO";
    for (double v : seen)
    {
        EXPECT_GE(v, 0.2 - 1e-6);
        EXPECT_LE(v, 0.7 + 1e-6);
    }

    // Stopped: the LFO stands, the total does not move, nothing is written.
    runBlocks(5, false, 120.0, ppq);
    const double stopped = param();
    const int writesBefore = audioParameterWrites.load();
    for (int batch = 0; batch < 6; ++batch)
        runBlocks(5, false, 120.0, ppq);
    EXPECT_EQ(audioParameterWrites.load(), writesBefore);
    EXPECT_NEAR(param(), stopped, 1e-9);

    // Looping two quarter notes from quarter note 8 at 90 bpm (125 blocks a
    // pass): the synced LFO is where the position is, so the second pass
    // repeats the first.
    std::vector<double> passes[2];
    ppq = 8.0;
    for (int pass = 0; pass < 2; ++pass)
        for (int batch = 0; batch < 5; ++batch)
        {
            ppq = runBlocks(25, true, 90.0, ppq, 8.0, 10.0);
            passes[pass].push_back(param());
        }
    EXPECT_GT(audioParameterWrites.load(), writesBefore);
    for (std::size_t i = 0; i < passes[0].size(); ++i)
        EXPECT_NEAR(passes[1][i], passes[0][i], 1e-4) << "batch " << i;
    EXPECT_GT(std::abs(passes[0][1] - passes[0][0]), 0.01);
}
