#include "platform/vst3host/PrivateXServer.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 15000) <= 0)
            return false;
        const auto n = ::read(fd, &c, 1);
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
    // Only the write end goes to Xvfb.
    ::fcntl(fds[1], F_SETFD, 0);
    const std::string displayFd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",     "-displayfd",   displayFd.c_str(), "-screen",
                          "0",        "1600x1200x24", "-nolisten",       "tcp",
                          "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned =
        ::posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string number;
    const bool ready = spawned == 0 && readDisplayNumber(fds[0], number);
    ::close(fds[0]);
    if (!ready)
    {
        error = spawned != 0 ? "Xvfb is not installed" : "Xvfb did not start";
        if (spawned != 0)
            pid = -1;
        return false;
    }
    name = ":" + number;
    return true;
}

PrivateXServer::~PrivateXServer()
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
}
} // namespace vst3host
