#pragma once

// The host's main-thread run loop, offered to plug-ins as the VST3 Linux
// IRunLoop: plug-ins register file descriptors and timers; the host calls
// them back from runOnce() on its main thread. The host adds its own
// descriptors (the X display) with watch().

#include "platform/vst3host/Vst3.h"

#include <chrono>
#include <functional>
#include <vector>

namespace vst3host
{
class RunLoop : public Steinberg::Linux::IRunLoop
{
public:
    RunLoop();
    virtual ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3HOST_HOST_OWNED_REFCOUNT

    tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                            Steinberg::Linux::FileDescriptor fd) override;
    tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                     Steinberg::Linux::TimerInterval milliseconds) override;
    tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    void watch(int fd, std::function<void()> onReadable);
    void unwatch(int fd);

    // Waits at most `timeout` for a readable descriptor or a due timer and
    // calls what is ready. Main thread only.
    void runOnce(std::chrono::milliseconds timeout);

    // Makes a waiting runOnce() return; safe from any thread and from signal
    // handlers.
    void wake();

    std::size_t pluginHandlerCount() const { return handlers.size(); }

private:
    struct Handler
    {
        Steinberg::Linux::IEventHandler* handler;
        int fd;
    };
    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point due;
    };
    struct Watch
    {
        int fd;
        std::function<void()> onReadable;
    };

    void dispatchReadable(int fd);
    void runDueTimers();
    std::chrono::milliseconds untilNextTimer(std::chrono::milliseconds limit) const;

    std::vector<Handler> handlers;
    std::vector<Timer> timers;
    std::vector<Watch> watches;
    int wakeRead = -1;
    int wakeWrite = -1;
};
} // namespace vst3host
