#pragma once

// A private Xvfb server for hosts that run without a display (tests, CI):
// started on a free display number, stopped with the object, and ended by
// the system when the process that started it ends in any other way.

#include <string>
#include <sys/types.h>

namespace vst3host
{
class PrivateXServer
{
public:
    PrivateXServer() = default;
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Starts Xvfb and waits until it accepts clients; false (with a reason)
    // when it cannot be started.
    bool start(std::string& error);

    const std::string& displayName() const { return name; }
    // The server's process, or -1 before it started.
    pid_t processId() const { return pid; }

private:
    void stop();

    pid_t pid = -1;
    std::string name;
};
} // namespace vst3host
