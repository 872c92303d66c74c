#include "platform/vst3host/RunLoop.h"

#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace vst3host
{
using Clock = std::chrono::steady_clock;

RunLoop::RunLoop()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0)
    {
        wakeRead = fds[0];
        wakeWrite = fds[1];
    }
}

RunLoop::~RunLoop()
{
    if (wakeRead >= 0)
        ::close(wakeRead);
    if (wakeWrite >= 0)
        ::close(wakeWrite);
}

tresult PLUGIN_API RunLoop::queryInterface(const Steinberg::TUID queried, void** obj)
{
    if (sameIid(queried, Steinberg::FUnknown_iid) || sameIid(queried, Steinberg::Linux::IRunLoop_iid))
        return answer(static_cast<Steinberg::Linux::IRunLoop*>(this), obj);
    return answer<Steinberg::FUnknown>(nullptr, obj);
}

tresult PLUGIN_API RunLoop::registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                 Steinberg::Linux::FileDescriptor fd)
{
    if (handler == nullptr || fd < 0)
        return Steinberg::kInvalidArgument;
    handler->addRef();
    handlers.push_back({handler, fd});
    return Steinberg::kResultTrue;
}

tresult PLUGIN_API RunLoop::unregisterEventHandler(Steinberg::Linux::IEventHandler* handler)
{
    const auto removed =
        std::remove_if(handlers.begin(), handlers.end(),
                       [handler](const Handler& h) { return h.handler == handler; });
    if (removed == handlers.end())
        return Steinberg::kInvalidArgument;
    for (auto it = removed; it != handlers.end(); ++it)
        it->handler->release();
    handlers.erase(removed, handlers.end());
    return Steinberg::kResultTrue;
}

tresult PLUGIN_API RunLoop::registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                          Steinberg::Linux::TimerInterval milliseconds)
{
    if (handler == nullptr || milliseconds == 0)
        return Steinberg::kInvalidArgument;
    handler->addRef();
    const std::chrono::milliseconds interval(milliseconds);
    timers.push_back({handler, interval, Clock::now() + interval});
    return Steinberg::kResultTrue;
}

tresult PLUGIN_API RunLoop::unregisterTimer(Steinberg::Linux::ITimerHandler* handler)
{
    const auto removed = std::remove_if(timers.begin(), timers.end(),
                                        [handler](const Timer& t) { return t.handler == handler; });
    if (removed == timers.end())
        return Steinberg::kInvalidArgument;
    for (auto it = removed; it != timers.end(); ++it)
        it->handler->release();
    timers.erase(removed, timers.end());
    return Steinberg::kResultTrue;
}

void RunLoop::watch(int fd, std::function<void()> onReadable)
{
    unwatch(fd);
    watches.push_back({fd, std::move(onReadable)});
}

void RunLoop::unwatch(int fd)
{
    watches.erase(
        std::remove_if(watches.begin(), watches.end(), [fd](const Watch& w) { return w.fd == fd; }),
        watches.end());
}

void RunLoop::wake()
{
    if (wakeWrite >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(wakeWrite, &byte, 1);
    }
}

std::chrono::milliseconds RunLoop::untilNextTimer(std::chrono::milliseconds limit) const
{
    const auto now = Clock::now();
    for (const auto& t : timers)
        limit = std::min(limit, std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::max(t.due - now, Clock::duration::zero())));
    return limit;
}

void RunLoop::dispatchReadable(int fd)
{
    // Handlers may unregister themselves or others while being called.
    const std::vector<Handler> snapshot = handlers;
    for (const auto& h : snapshot)
    {
        const bool stillRegistered = std::any_of(
            handlers.begin(), handlers.end(),
            [&](const Handler& live) { return live.handler == h.handler && live.fd == h.fd; });
        if (h.fd == fd && stillRegistered)
            h.handler->onFDIsSet(fd);
    }
    for (const auto& w : std::vector<Watch>(watches))
        if (w.fd == fd)
            w.onReadable();
}

void RunLoop::runDueTimers()
{
    const auto now = Clock::now();
    const std::vector<Timer> snapshot = timers;
    for (const auto& t : snapshot)
    {
        auto live = std::find_if(timers.begin(), timers.end(),
                                 [&](const Timer& x) { return x.handler == t.handler; });
        if (live == timers.end() || live->due > now)
            continue;
        live->due = now + live->interval;
        t.handler->onTimer();
    }
}

void RunLoop::runOnce(std::chrono::milliseconds timeout)
{
    std::vector<pollfd> fds;
    fds.push_back({wakeRead, POLLIN, 0});
    for (const auto& h : handlers)
        fds.push_back({h.fd, POLLIN, 0});
    for (const auto& w : watches)
        fds.push_back({w.fd, POLLIN, 0});
    const auto wait = untilNextTimer(timeout);
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
    if (ready > 0)
    {
        if ((fds[0].revents & POLLIN) != 0)
        {
            char drain[64];
            while (::read(wakeRead, drain, sizeof(drain)) > 0)
            {
            }
        }
        std::vector<int> readable;
        for (size_t i = 1; i < fds.size(); ++i)
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
                std::find(readable.begin(), readable.end(), fds[i].fd) == readable.end())
                readable.push_back(fds[i].fd);
        for (int fd : readable)
            dispatchReadable(fd);
    }
    runDueTimers();
}
} // namespace vst3host
