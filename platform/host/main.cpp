// ferrulo_host: runs the plug-in in a simulated REAPER project.
//
// The main thread is REAPER's main thread: it fires the timer hook about 30
// times a second, runs the plug-in's message loop (through the VST3 host's
// run loop), runs the commands read from standard input and prints REAPER's
// console to standard output. A second thread runs audio blocks at
// real-time pace; a third reads standard input.

#include "platform/host/AudioThread.h"
#include "platform/host/Commands.h"
#include "platform/host/DemoProject.h"
#include "platform/host/Options.h"
#include "platform/reaper/SimulatedReaper.h"
#include "platform/vst3host/Vst3Host.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

namespace
{
using namespace std::chrono;

constexpr int hostedId = 1;
constexpr auto timerPeriod = milliseconds(33);
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

std::atomic<bool> stopRequested{false};
vst3host::Vst3Host* wakeTarget = nullptr;

void onStopSignal(int)
{
    stopRequested = true;
    if (wakeTarget != nullptr)
        wakeTarget->wake();
}

// Lines from standard input, read on a thread of their own (left blocked in
// its read at exit, so the queue is never destroyed) and taken by the main
// loop, which also learns when the input has ended.
class InputLines
{
public:
    static InputLines& start()
    {
        auto* lines = new InputLines;
        std::thread(
            [lines]
            {
                for (std::string line; std::getline(std::cin, line);)
                    lines->push(line);
                lines->end();
            })
            .detach();
        return *lines;
    }

    void setWake(vst3host::Vst3Host* host)
    {
        std::lock_guard lock(mutex);
        wake = host;
    }

    bool take(std::string& line)
    {
        std::lock_guard lock(mutex);
        if (queue.empty())
            return false;
        line = std::move(queue.front());
        queue.pop_front();
        return true;
    }

    // True once the input has ended and every line of it has been taken.
    bool finished()
    {
        std::lock_guard lock(mutex);
        return ended && queue.empty();
    }

private:
    void end()
    {
        std::lock_guard lock(mutex);
        ended = true;
        if (wake != nullptr)
            wake->wake();
    }

    void push(const std::string& line)
    {
        std::lock_guard lock(mutex);
        queue.push_back(line);
        if (wake != nullptr)
            wake->wake();
    }

    std::mutex mutex;
    std::deque<std::string> queue;
    bool ended = false;
    vst3host::Vst3Host* wake = nullptr;
};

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

void printLine(const std::string& line)
{
    std::string text = line;
    if (text.empty() || text.back() != '\n')
        text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// The plug-in instance in the host track's FX slot and the audio thread
// that runs it; a fresh instance replaces both.
class Session
{
public:
    Session(vst3host::Vst3Host& vst3Host, vst3host::PluginModule& pluginModule,
            simreaper::SimulatedReaper& project)
        : host(vst3Host), module(pluginModule), reaper(project),
          services{[&project](const char* name) { return project.getReaperApi(name); },
                   [&project](vst3host::uint32 what)
                   { return project.hostedFxParent(hostedId, what); }}
    {
    }

    // A new instance, given the saved state as REAPER gives it when it opens
    // a project, and its audio running.
    bool load(const std::vector<std::uint8_t>& state, std::string& error)
    {
        unload();
        plugin = host.createInstance(module, &services, error, {sampleRate, blockSize});
        if (plugin == nullptr)
            return false;
        if (!state.empty() && !plugin->restoreState(state))
            std::fprintf(stderr, "ferrulo_host: the plug-in did not take its saved state\n");
        audio = std::make_unique<ferrulohost::AudioThread>(*plugin, reaper, sampleRate, blockSize);
        audio->start();
        return true;
    }

    void unload()
    {
        if (audio != nullptr)
            blocks += audio->blocksProcessed();
        audio.reset();
        plugin.reset();
    }

    vst3host::PluginInstance* instance() const { return plugin.get(); }
    long long blocksProcessed() const
    {
        return blocks + (audio != nullptr ? audio->blocksProcessed() : 0);
    }

private:
    vst3host::Vst3Host& host;
    vst3host::PluginModule& module;
    simreaper::SimulatedReaper& reaper;
    vst3host::ReaperServices services;
    std::unique_ptr<vst3host::PluginInstance> plugin;
    std::unique_ptr<ferrulohost::AudioThread> audio;
    long long blocks = 0;
};

// The "wait" commands not yet answered: each is answered once the timer
// ticks and the audio blocks have reached its counts.
class Waits
{
public:
    explicit Waits(const Session& audio) : session(audio) {}

    void add(long long ticks, long long blocks)
    {
        pending.push_back({timerTicks + ticks, session.blocksProcessed() + blocks});
    }

    void tickFired() { ++timerTicks; }
    bool counting() const { return !pending.empty(); }

    void answerReached()
    {
        const long long blocks = session.blocksProcessed();
        for (auto it = pending.begin(); it != pending.end();)
        {
            if (timerTicks < it->ticks || blocks < it->blocks)
            {
                ++it;
                continue;
            }
            printLine("waited " + std::to_string(timerTicks) + " " + std::to_string(blocks));
            it = pending.erase(it);
        }
    }

private:
    struct Until
    {
        long long ticks;
        long long blocks;
    };
    const Session& session;
    long long timerTicks = 0;
    std::deque<Until> pending;
};

// How long the main loop may sleep: until the next tick, or a few
// milliseconds while a wait counts audio blocks.
constexpr auto blockCountPeriod = milliseconds(2);

void runMainLoop(vst3host::Vst3Host& host, simreaper::SimulatedReaper& reaper,
                 ferrulohost::CommandHost& commands, Waits& waits, InputLines& input,
                 Session& session, std::atomic<int>& windowRequest, double seconds)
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
            waits.tickFired();
            nextTick += timerPeriod;
            if (nextTick < now)
                nextTick = now + timerPeriod;
        }
        for (std::string line; !stopRequested && input.take(line);)
            ferrulohost::runCommand(commands, line);
        waits.answerReached();
        // The end of the input stops the program as "quit" does, unless it
        // runs for a given time.
        if (seconds <= 0 && input.finished())
            break;
        if (const int request = windowRequest.exchange(-1);
            request >= 0 && session.instance() != nullptr)
            session.instance()->showEditor(request == 1);
        auto sleep = duration_cast<milliseconds>(nextTick - steady_clock::now()) + milliseconds(1);
        if (waits.counting())
            sleep = std::min<milliseconds>(sleep, blockCountPeriod);
        host.pump(sleep);
    }
}

// SIGINT, SIGTERM and SIGHUP stop the program cleanly at any moment: one
// that comes during start-up ends it as soon as start-up is over.
void handleStopSignals(void (*handler)(int))
{
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signalNumber, handler);
}
} // namespace

int main(int argc, char** argv)
{
    handleStopSignals(onStopSignal);
    ferrulohost::Options options;
    std::string error;
    if (!ferrulohost::parseOptions(argc, argv, options, error))
    {
        std::fprintf(stderr, "ferrulo_host: %s\n%s", error.c_str(), ferrulohost::usage().c_str());
        return 2;
    }
    if (options.helpOnly)
    {
        std::printf("%s", ferrulohost::usage().c_str());
        return 0;
    }

    TemporaryFolder resource;
    if (resource.path.empty())
        return fail("cannot create a temporary resource folder");
    simreaper::SimulatedReaper reaper(resource.path.string());
    reaper.setConsoleListener(printLine);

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
    const auto demo = ferrulohost::buildDemoProject(reaper, resource.path.string(), displayName,
                                                    hostedId, options.demoGraph);

    std::atomic<int> windowRequest{-1};
    reaper.setWindowListener(
        [&windowRequest](const simreaper::WindowChange& change)
        {
            if (change.hostedId == hostedId)
                windowRequest = change.floating ? 1 : 0;
        });
    Session session(host, *module, reaper);
    if (!session.load(demo.pluginState, error))
        return fail(error);
    if (options.demoGraph)
        reaper.setPlayState(1);

    wakeTarget = &host;
    std::fprintf(stderr,
                 "ferrulo_host: running %s in the simulated REAPER project%s; \"help\" lists "
                 "the commands\n",
                 displayName.c_str(), options.seconds > 0 ? "" : " (Ctrl-C stops)");

    Waits waits(session);
    ferrulohost::CommandHost commands{
        reaper, printLine,
        [&session]
        {
            auto* plugin = session.instance();
            return plugin != nullptr ? plugin->saveState() : std::vector<std::uint8_t>{};
        },
        [&session](const std::vector<std::uint8_t>& state)
        {
            std::string problem;
            if (session.load(state, problem))
                return true;
            std::fprintf(stderr, "ferrulo_host: %s\n", problem.c_str());
            return false;
        },
        [] { stopRequested = true; },
        [&waits](long long ticks, long long blocks) { waits.add(ticks, blocks); }};
    auto& input = InputLines::start();
    input.setWake(&host);
    runMainLoop(host, reaper, commands, waits, input, session, windowRequest, options.seconds);
    input.setWake(nullptr);

    wakeTarget = nullptr;
    const long long blocks = session.blocksProcessed();
    session.unload();
    module.reset();
    std::fprintf(stderr, "ferrulo_host: stopped after %lld audio blocks\n", blocks);
    return 0;
}
