#pragma once

// The host program's audio thread: runs the plug-in block by block at
// real-time pace on a quiet test tone, with the simulated project's
// transport, and moves the project's play position and MIDI clock along.

#include "platform/reaper/SimulatedReaper.h"
#include "platform/vst3host/PluginInstance.h"

#include <atomic>
#include <thread>

namespace ferrulohost
{
class AudioThread
{
public:
    AudioThread(vst3host::PluginInstance& pluginToRun, simreaper::SimulatedReaper& project,
                double rate, int frames);
    ~AudioThread();
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    void start();
    void stop();
    long long blocksProcessed() const { return blocks.load(); }

private:
    void run();
    vst3host::Transport readTransport() const;

    vst3host::PluginInstance& plugin;
    simreaper::SimulatedReaper& reaper;
    const double sampleRate;
    const int blockSize;
    ::reaper::fn::GetPlayState getPlayState;
    ::reaper::fn::GetPlayPosition getPlayPosition;
    ::reaper::fn::Master_GetTempo getTempo;
    std::atomic<bool> running{false};
    std::atomic<long long> blocks{0};
    std::thread thread;
};
} // namespace ferrulohost
