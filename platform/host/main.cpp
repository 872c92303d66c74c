// ferrulo_host: runs the plug-in in a simulated REAPER project.
//
// The main thread is REAPER's main thread: it fires the timer hook about 30
// times a second, runs the plug-in's message loop (through the VST3 host's
// run loop) and prints REAPER's console to standard output. A second thread
// runs audio blocks at real-time pace.

#include "platform/host/AudioThread.h"
#include "platform/host/DemoProject.h"
#include "platform/host/Options.h"
#include "platform/reaper/SimulatedReaper.h"
#include "platform/vst3host/Vst3Host.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
using namespace std::chrono;

constexpr int hostedId = 1;
constexpr auto timerPeriod = milliseconds(33);

std::atomic<bool> stopRequested{false};
vst3host::Vst3Host* wakeTarget = nullptr;

void onStopSignal(int)
{
    stopRequested = true;
    if (wakeTarget != nullptr)
        wakeTarget->wake();
}

// A resource folder of its own for this run, removed at exit.
struct TemporaryFolder
{
    std::filesystem::path path;
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ferrulo-host-XXXXXX");
        if (::mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

int fail(const std::string& message)
{
    std::fprintf(stderr, "ferrulo_host: %s\n", message.c_str());
    return 1;
}

void runMainLoop(vst3host::Vst3Host& host, simreaper::SimulatedReaper& reaper,
                 vst3host::PluginInstance& plugin, std::atomic<int>& windowRequest, double seconds)
{
    const auto start = steady_clock::now();
    auto nextTick = start;
    while (!stopRequested)
    {
        const auto now = steady_clock::now();
        if (seconds > 0 && now - start >= duration<double>(seconds))
            break;
        if (now >= nextTick)
        {
            reaper.fireTimer();
            nextTick += timerPeriod;
            if (nextTick < now)
                nextTick = now + timerPeriod;
        }
        if (const int request = windowRequest.exchange(-1); request >= 0)
            plugin.showEditor(request == 1);
        host.pump(duration_cast<milliseconds>(nextTick - steady_clock::now()) + milliseconds(1));
    }
}
} // namespace

int main(int argc, char** argv)
{
    ferrulohost::Options options;
    std::string error;
    if (!ferrulohost::parseOptions(argc, argv, options, error))
    {
        std::fprintf(stderr, "ferrulo_host: %s\n%s", error.c_str(), ferrulohost::usage);
        return 2;
    }

    TemporaryFolder resource;
    if (resource.path.empty())
        return fail("cannot create a temporary resource folder");
    simreaper::SimulatedReaper reaper(resource.path.string());
    reaper.setConsoleListener(
        [](const std::string& text)
        {
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
        });

    vst3host::Vst3Host host;
    if (!host.hasDisplay())
        std::fprintf(stderr,
                     "ferrulo_host: no X display (%s); the plug-in runs its own "
                     "message thread\n",
                     host.displayProblem().c_str());
    auto module = host.loadModule(options.plugin, error);
    if (module == nullptr)
        return fail(error);
    const auto* audioClass = module->findClass(kVstAudioEffectClass);
    if (audioClass == nullptr)
        return fail("the module has no audio effect class");
    const std::string displayName =
        "VST3: " + audioClass->name + " (" + module->factoryInfo().vendor + ")";
    ferrulohost::buildDemoProject(reaper, resource.path.string(), displayName, hostedId);

    std::atomic<int> windowRequest{-1};
    reaper.setWindowListener(
        [&windowRequest](const simreaper::WindowChange& change)
        {
            if (change.hostedId == hostedId)
                windowRequest = change.floating ? 1 : 0;
        });
    vst3host::ReaperServices services{
        [&reaper](const char* name) { return reaper.getReaperApi(name); },
        [&reaper](vst3host::uint32 what) { return reaper.hostedFxParent(hostedId, what); }};
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    auto plugin = host.createInstance(*module, &services, error, {sampleRate, blockSize});
    if (plugin == nullptr)
        return fail(error);

    wakeTarget = &host;
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    std::fprintf(stderr, "ferrulo_host: running %s in the simulated REAPER project%s\n",
                 displayName.c_str(), options.seconds > 0 ? "" : " (Ctrl-C stops)");

    ferrulohost::AudioThread audio(*plugin, reaper, sampleRate, blockSize);
    audio.start();
    runMainLoop(host, reaper, *plugin, windowRequest, options.seconds);
    audio.stop();

    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    wakeTarget = nullptr;
    plugin.reset();
    module.reset();
    std::fprintf(stderr, "ferrulo_host: stopped after %lld audio blocks\n",
                 audio.blocksProcessed());
    return 0;
}
