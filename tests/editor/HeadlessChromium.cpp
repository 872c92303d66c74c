#include "HeadlessChromium.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

std::string HeadlessChromium::program()
{
    for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (::access(candidate, X_OK) == 0)
            return candidate;
    return {};
}

bool HeadlessChromium::open(const std::string& address, std::string& error)
{
    const auto browser = program();
    if (browser.empty())
    {
        error = "chromium is not installed";
        return false;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "ferrulo-chromium-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr)
    {
        error = "cannot create a browser profile folder";
        return false;
    }
    profile = pattern;

    std::vector<std::string> arguments{browser,
                                       "--headless",
                                       "--no-sandbox",
                                       "--disable-gpu",
                                       "--disable-quic",
                                       "--no-first-run",
                                       "--disable-background-networking",
                                       "--disable-component-update",
                                       "--disable-sync",
                                       "--user-data-dir=" + profile,
                                       address};
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    // The browser's own diagnostics would only bury the test's output.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int result =
        posix_spawn(&pid, browser.c_str(), &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (result != 0)
    {
        error = "cannot start " + browser;
        return false;
    }
    group = pid;
    return true;
}

HeadlessChromium::~HeadlessChromium()
{
    if (group > 0)
    {
        ::kill(-group, SIGKILL);
        while (::waitpid(group, nullptr, 0) < 0 && errno == EINTR)
        {
        }
    }
    if (!profile.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all(profile, ignored);
    }
}
