#include "platform/host/AudioThread.h"

#include <chrono>
#include <cmath>
#include <vector>

namespace ferrulohost
{
AudioThread::AudioThread(vst3host::PluginInstance& pluginToRun,
                         simreaper::SimulatedReaper& project, double rate, int frames)
    : plugin(pluginToRun), reaper(project), sampleRate(rate), blockSize(frames),
      getPlayState(reaper.function<::reaper::fn::GetPlayState>("GetPlayState")),
      getPlayPosition(reaper.function<::reaper::fn::GetPlayPosition>("GetPlayPosition")),
      getTempo(reaper.function<::reaper::fn::Master_GetTempo>("Master_GetTempo"))
{
}

AudioThread::~AudioThread()
{
    stop();
}

void AudioThread::start()
{
    if (running.exchange(true))
        return;
    thread = std::thread([this] { run(); });
}

void AudioThread::stop()
{
    running = false;
    if (thread.joinable())
        thread.join();
}

vst3host::Transport AudioThread::readTransport() const
{
    vst3host::Transport t;
    t.playing = (getPlayState() & 1) != 0;
    t.positionSeconds = getPlayPosition();
    t.tempo = getTempo();
    return t;
}

void AudioThread::run()
{
    std::vector<float> left(static_cast<size_t>(blockSize)), right(left.size());
    std::vector<float> outLeft(left.size()), outRight(left.size());
    const float* inputs[] = {left.data(), right.data()};
    float* outputs[] = {outLeft.data(), outRight.data()};
    const double blockSeconds = blockSize / sampleRate;
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(blockSeconds));
    auto next = std::chrono::steady_clock::now();
    double phase = 0.0;
    while (running)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            left[static_cast<size_t>(i)] = right[static_cast<size_t>(i)] =
                0.05f * static_cast<float>(std::sin(phase));
            phase += 2.0 * M_PI * 220.0 / sampleRate;
        }
        phase = std::fmod(phase, 2.0 * M_PI);
        plugin.process(inputs, outputs, 2, blockSize, readTransport());
        reaper.advance(blockSeconds);
        reaper.advanceMidiClock(blockSize);
        ++blocks;
        next += period;
        std::this_thread::sleep_until(next);
    }
}
} // namespace ferrulohost
