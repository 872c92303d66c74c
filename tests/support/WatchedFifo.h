#pragma once

// A FIFO (a named pipe) made where a file is expected, as a user's folder
// may hold one. A reader that opens it for reading waits for a writer, for
// good; so that a test of such a reader fails rather than hangs, the watch
// opens the FIFO for writing once its patience is spent, whenever a reader
// holds it open then: that reader gets an empty file and goes on, and
// waitedOn() tells that one waited.

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace test_support
{
class WatchedFifo
{
public:
    explicit WatchedFifo(const juce::File& file,
                         std::chrono::milliseconds patience = std::chrono::seconds(5))
        : path(file.getFullPathName().toStdString()), made(::mkfifo(path.c_str(), 0600) == 0),
          watch([this, patience] { run(patience); })
    {
    }

    ~WatchedFifo()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        watch.join();
    }

    WatchedFifo(const WatchedFifo&) = delete;
    WatchedFifo& operator=(const WatchedFifo&) = delete;

    bool wasMade() const { return made; }
    bool waitedOn() const { return waited; }

private:
    void run(std::chrono::milliseconds patience)
    {
        std::unique_lock lock(mutex);
        if (wake.wait_for(lock, patience, [this] { return stopping; }))
            return;
        while (!wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopping; }))
        {
            // Opening a FIFO for writing without waiting succeeds only
            // while a reader holds it open. (The path may name another file
            // by now, the FIFO moved away.)
            const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer < 0)
                continue;
            struct stat status = {};
            if (::fstat(writer, &status) == 0 && S_ISFIFO(status.st_mode))
                waited = true;
            ::close(writer);
        }
    }

    const std::string path;
    const bool made;
    std::atomic<bool> waited{false};
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread watch;
};
} // namespace test_support
