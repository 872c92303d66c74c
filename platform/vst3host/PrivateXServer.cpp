#include "platform/vst3host/PrivateXServer.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vst3host
{
namespace
{
// Reads the display number Xvfb writes to its -displayfd once it is ready.
bool readDisplayNumber(int fd, std::string& number)
{
    char c;
    while (true)
    {
        // A signal (a stop asked for during start-up) does not end the wait.
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 15000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const auto n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (c == '\n')
            return !number.empty();
        number += c;
    }
}
} // namespace

bool PrivateXServer::start(std::string& error)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
    {
        error = "cannot create a pipe for Xvfb";
        return false;
    }
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const std::string displayFd = std::to_string(fds[1]);
    // Nothing the host shows draws with OpenGL. Without GLX the server loads
    // no GL driver, whose start-up pins the server to each CPU of the machine
    // in turn, outside any CPU mask (taskset) it was given: on a busy machine
    // that held a start for over a minute, waiting on CPUs others kept busy.
    const char* argv[] = {
        "Xvfb",      "-displayfd", displayFd.c_str(), "-screen",    "0",   "1600x1200x24",
        "-nolisten", "tcp",        "-noreset",        "-extension", "GLX", nullptr};
    const pid_t parent = ::getpid();
    // fork and exec rather than posix_spawn, so that the server is told to
    // end when this process does, however it ends (kill -9 included).
    pid = ::fork();
    if (pid == 0)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
        // Only the write end of the pipe goes to Xvfb.
        ::fcntl(fds[1], F_SETFD, 0);
        if (devNull >= 0)
        {
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
        }
        ::execvp("Xvfb", const_cast<char* const*>(argv));
        ::_exit(127);
    }
    const bool spawned = pid > 0;
    if (devNull >= 0)
        ::close(devNull);
    ::close(fds[1]);
    std::string number;
    const bool ready = spawned && readDisplayNumber(fds[0], number);
    ::close(fds[0]);
    if (!ready)
    {
        error = spawned ? "Xvfb did not start (is it installed?)" : "cannot start Xvfb";
        stop();
        return false;
    }
    name = ":" + number;
    return true;
}

void PrivateXServer::stop()
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    pid = -1;
}

PrivateXServer::~PrivateXServer()
{
    stop();
}
} // namespace vst3host
