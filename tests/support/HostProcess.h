#pragma once

// The host program (platform/host) with the real plug-in, run as a child
// process of the test: in a process group of its own, with the environment
// the test gives (a HOME of its own, a preloaded library), its standard
// output read as lines. However the test ends, the program and everything it
// started (its private X server) are ended and reaped: the test process
// adopts its orphans, so even a host killed mid-way leaves nothing running;
// should the test process itself be killed, the program is killed with it.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace test_support
{
// The texts as the null-terminated array of pointers exec and spawn take;
// valid while `texts` is.
inline std::vector<char*> nullTerminated(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (auto& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

class HostProcess
{
public:
    using Clock = std::chrono::steady_clock;

    // Starts `program` with `arguments`; `environment` adds or replaces
    // variables (an empty value removes one). started() tells whether it ran.
    HostProcess(const std::string& program, const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment)
    {
        // Orphans of the host (its X server once the host is killed) become
        // this process's children, so they can be ended and reaped here.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        // A command to a host that has just died must not end the test.
        std::signal(SIGPIPE, SIG_IGN);

        int input[2], output[2];
        if (::pipe2(input, O_CLOEXEC) != 0)
            return;
        if (::pipe2(output, O_CLOEXEC) != 0)
        {
            ::close(input[0]);
            ::close(input[1]);
            return;
        }

        std::vector<std::string> argv{program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());

        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string entry = *e;
            if (environment.count(entry.substr(0, entry.find('='))) == 0)
                env.push_back(entry);
        }
        for (const auto& [name, value] : environment)
            if (!value.empty())
                env.push_back(name + "=" + value);
        auto argp = nullTerminated(argv);
        auto envp = nullTerminated(env);

        const int nullOutput = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        const pid_t parent = ::getpid();
        pid = ::fork();
        if (pid == 0)
        {
            // Only calls that are safe between fork and exec. Should the
            // test process die, the program is killed with it.
            ::setpgid(0, 0);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(127);
            ::dup2(input[0], STDIN_FILENO);
            ::dup2(output[1], STDOUT_FILENO);
            ::dup2(nullOutput, STDERR_FILENO);
            ::execve(program.c_str(), argp.data(), envp.data());
            ::_exit(127);
        }
        const bool spawned = pid > 0;
        if (spawned)
            ::setpgid(pid, pid);
        ::close(nullOutput);
        ::close(input[0]);
        ::close(output[1]);
        if (!spawned)
        {
            pid = -1;
            ::close(input[1]);
            ::close(output[0]);
            return;
        }
        toHost = input[1];
        reader = std::thread([this, fd = output[0]] { readLines(fd); });
    }

    ~HostProcess()
    {
        if (!exited())
        {
            send("quit");
            waitForExit(std::chrono::seconds(10));
        }
        endGroup();
        if (toHost >= 0)
            ::close(toHost);
        if (reader.joinable())
            reader.join();
    }

    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    bool started() const { return pid > 0; }

    void send(const std::string& command)
    {
        const auto line = command + "\n";
        if (toHost >= 0) [[maybe_unused]]
            const auto written = ::write(toHost, line.data(), line.size());
    }

    // The first line from line `since` on that passes the test, waiting up
    // to `timeout` for it; nothing when none came or the output ended.
    std::optional<std::string> waitForLine(const std::function<bool(const std::string&)>& test,
                                           std::chrono::milliseconds timeout, size_t since = 0)
    {
        std::unique_lock lock(mutex);
        std::optional<std::string> found;
        changed.wait_until(lock, Clock::now() + timeout,
                           [&]
                           {
                               for (size_t i = since; i < lines.size(); ++i)
                                   if (test(lines[i]))
                                       return (found = lines[i]).has_value();
                               return outputEnded;
                           });
        return found;
    }

    size_t lineCount()
    {
        std::lock_guard lock(mutex);
        return lines.size();
    }

    // The lines printed from line `since` on that start with `start`.
    std::vector<std::string> linesSince(size_t since, const std::string& start = {})
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> found;
        for (size_t i = since; i < lines.size(); ++i)
            if (lines[i].rfind(start, 0) == 0)
                found.push_back(lines[i]);
        return found;
    }

    // The page's address once the host printed it ("http://127.0.0.1:<port>/<token>/"),
    // from line `since` on (a fresh instance prints a new one).
    std::string pageAddress(std::chrono::milliseconds timeout = std::chrono::seconds(30),
                            size_t since = 0)
    {
        const std::string prefix = "Editor page: ";
        const auto line = waitForLine([&](const std::string& l) { return l.rfind(prefix, 0) == 0; },
                                      timeout, since);
        return line ? line->substr(prefix.size()) : std::string();
    }

    // Waits for the program to end: the signal that ended it, 0 when it
    // exited by itself, nothing while it runs.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout)
    {
        const auto until = Clock::now() + timeout;
        while (!exited() && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return exited() ? std::optional<int>(endingSignal) : std::nullopt;
    }

private:
    // Whether the program has ended. It is not reaped here: until endGroup
    // reaps it, its process id (and so its group's) cannot be reused.
    bool exited()
    {
        if (pid <= 0 || ended)
            return true;
        siginfo_t info{};
        if (::waitid(P_PID, (id_t)pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid)
        {
            ended = true;
            endingSignal = info.si_code == CLD_EXITED ? 0 : info.si_status;
        }
        return ended;
    }

    // Ends the program's whole process group and reaps every process of it
    // that is a child of this one (the program, and its orphans adopted
    // here).
    void endGroup()
    {
        if (pid <= 0)
            return;
        ::kill(-pid, SIGTERM);
        const auto until = Clock::now() + std::chrono::seconds(5);
        for (;;)
        {
            int ignored = 0;
            const auto gone = ::waitpid(-pid, &ignored, WNOHANG);
            if (gone < 0 && errno == ECHILD)
                break;
            if (gone == 0)
            {
                if (Clock::now() >= until)
                    ::kill(-pid, SIGKILL);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        pid = -1;
    }

    void readLines(int fd)
    {
        std::string pending;
        char buffer[4096];
        for (;;)
        {
            const auto n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            pending.append(buffer, (size_t)n);
            std::lock_guard lock(mutex);
            for (size_t end; (end = pending.find('\n')) != std::string::npos;)
            {
                lines.push_back(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
            changed.notify_all();
        }
        ::close(fd);
        std::lock_guard lock(mutex);
        outputEnded = true;
        changed.notify_all();
    }

    pid_t pid = -1;
    bool ended = false;
    int endingSignal = 0;
    int toHost = -1;
    std::thread reader;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
    bool outputEnded = false;
};
} // namespace test_support
