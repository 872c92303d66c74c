#pragma once

// A minimal VST3 host for Linux. The thread that creates it is the host's
// main thread: it loads modules, creates and destroys instances, and runs
// the main loop (pump), which is where plug-ins' message loops, timers and
// asynchronous calls run. Audio goes through PluginInstance::process on
// whatever thread the caller dedicates to audio.

#include "platform/vst3host/PluginInstance.h"
#include "platform/vst3host/PluginModule.h"
#include "platform/vst3host/RunLoop.h"
#include "platform/vst3host/XDisplay.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace vst3host
{
class Vst3Host
{
public:
    // Connects to the X display (starting a private Xvfb when there is none)
    // before any plug-in is loaded, so plug-ins find it too.
    Vst3Host();
    ~Vst3Host();
    Vst3Host(const Vst3Host&) = delete;
    Vst3Host& operator=(const Vst3Host&) = delete;

    std::unique_ptr<PluginModule> loadModule(const std::string& bundlePath, std::string& error);

    // An instance of the module's audio effect class, or null with a reason.
    std::unique_ptr<PluginInstance> createInstance(PluginModule& module,
                                                   const ReaperServices* reaper, std::string& error,
                                                   ProcessSettings settings = {});

    // One turn of the main loop: waits at most `timeout` and handles what
    // the plug-ins and the display have ready.
    void pump(std::chrono::milliseconds timeout);

    // Pumps until `done` answers true or the time is up; true when done.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // Makes a waiting pump() return; safe from any thread and from signal
    // handlers.
    void wake() { runLoop.wake(); }

    bool hasDisplay() const { return display != nullptr; }
    const std::string& displayProblem() const { return displayError; }
    RunLoop& mainRunLoop() { return runLoop; }

private:
    RunLoop runLoop;
    std::unique_ptr<XDisplay> display;
    std::string displayError;
};
} // namespace vst3host
