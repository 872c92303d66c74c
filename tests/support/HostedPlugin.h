#pragma once

// A plug-in loaded into the VST3 host, optionally inside a simulated REAPER
// project (its first track, "Plug-in", holding the plug-in as FX 0), for the
// tests. The instance is made at once, or later by the test (Start::later)
// once it has built its project or wrapped the REAPER API.

#include "platform/reaper/SimulatedReaper.h"
#include "platform/vst3host/Vst3Host.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct HostedPlugin
{
    enum class Host
    {
        Reaper,
        PlainVst3,
    };
    enum class Start
    {
        now,
        later,
    };

    explicit HostedPlugin(const char* bundle, Host kind = Host::Reaper, Start start = Start::now)
        : reaper(resource.path()), hostKind(kind)
    {
        std::string error;
        module = host.loadModule(bundle, error);
        if (module == nullptr)
        {
            ADD_FAILURE() << error;
            return;
        }
        track = reaper.addTrack("Plug-in");
        reaper.addHostedFx(track, "VST3: " + module->classes().at(0).name, hostedId);
        services.getApi = [this](const char* name) { return reaper.getReaperApi(name); };
        services.getParent = [this](vst3host::uint32 w)
        { return reaper.hostedFxParent(hostedId, w); };
        if (start == Start::now)
            instance = newInstance();
    }

    ~HostedPlugin()
    {
        instance.reset();
        module.reset();
    }

    // A new instance of the plug-in in the track's FX slot (as REAPER loads
    // it when the project opens); null after a reported failure.
    std::unique_ptr<vst3host::PluginInstance> newInstance()
    {
        if (module == nullptr)
            return nullptr;
        std::string error;
        auto made =
            host.createInstance(*module, hostKind == Host::Reaper ? &services : nullptr, error);
        if (made == nullptr)
            ADD_FAILURE() << error;
        return made;
    }

    // Blocks for runBlocks: `blocks` blocks of `frames` samples (inputs 0.1
    // and -0.1), the transport at `bpm` moving from `ppq` while it plays and
    // going back to `loopStart` once it reaches `loopEnd`; `onAudioThread`
    // runs first on the blocks' thread.
    struct Blocks
    {
        int blocks = 1;
        int frames = 512;
        double sampleRate = 48000.0;
        bool playing = false;
        double bpm = 120.0;
        double ppq = 0.0;
        double loopStart = 0.0;
        double loopEnd = 1e9;
        std::function<void()> onAudioThread;
    };

    // Runs the blocks through `instance` on a thread of their own, as the
    // host's audio thread would; the transport's position afterwards.
    static double runBlocks(vst3host::PluginInstance& instance, const Blocks& run)
    {
        double ppq = run.ppq;
        std::thread audio(
            [&]
            {
                if (run.onAudioThread)
                    run.onAudioThread();
                const auto frames = static_cast<std::size_t>(run.frames);
                std::vector<float> inL(frames, 0.1f), inR(frames, -0.1f), outL(frames),
                    outR(frames);
                const float* in[] = {inL.data(), inR.data()};
                float* out[] = {outL.data(), outR.data()};
                for (int b = 0; b < run.blocks; ++b)
                {
                    vst3host::Transport transport;
                    transport.playing = run.playing;
                    transport.tempo = run.bpm;
                    transport.positionSeconds = ppq * 60.0 / run.bpm;
                    instance.process(in, out, 2, run.frames, transport);
                    if (run.playing)
                        ppq += run.frames / run.sampleRate * run.bpm / 60.0;
                    if (ppq >= run.loopEnd)
                        ppq = run.loopStart + (ppq - run.loopEnd);
                }
            });
        audio.join();
        return ppq;
    }

    static constexpr int hostedId = 7;
    TemporaryFolder resource;
    simreaper::SimulatedReaper reaper;
    vst3host::Vst3Host host;
    std::unique_ptr<vst3host::PluginModule> module;
    vst3host::ReaperServices services;
    MediaTrack* track = nullptr;
    std::unique_ptr<vst3host::PluginInstance> instance;

private:
    Host hostKind;
};
