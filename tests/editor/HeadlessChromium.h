#pragma once

// Debian's Chromium, headless with a fresh profile, showing one address. It
// runs in a process group of its own, ended (with the browser's helper
// processes) when the object goes.

#include <string>
#include <sys/types.h>

class HeadlessChromium
{
public:
    // The browser program, or "" when it is not installed.
    static std::string program();

    HeadlessChromium() = default;
    ~HeadlessChromium();
    HeadlessChromium(const HeadlessChromium&) = delete;
    HeadlessChromium& operator=(const HeadlessChromium&) = delete;

    // False with a reason when the browser cannot be started.
    bool open(const std::string& address, std::string& error);

private:
    pid_t group = -1;
    std::string profile;
};
