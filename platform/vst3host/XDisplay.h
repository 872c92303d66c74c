#pragma once

// The host's connection to an X display, for the windows plug-in editors are
// attached to. Without a usable $DISPLAY it starts a private Xvfb and points
// $DISPLAY at it, so that the plug-ins (which connect on their own) find the
// same server. Errors that X reports asynchronously are not fatal: without a
// window manager some requests plug-ins make fail harmlessly.

#include "platform/vst3host/PrivateXServer.h"

#include <memory>
#include <optional>
#include <string>

namespace vst3host
{
class XDisplay
{
public:
    static std::unique_ptr<XDisplay> open(std::string& error);
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    int fd() const;
    const std::string& name() const { return displayName; }
    bool isPrivate() const { return privateServer != nullptr; }
    // The private server's process (-1 without one), for a program that
    // must end it even when it dies of a signal.
    pid_t privateServerProcess() const
    {
        return privateServer != nullptr ? privateServer->processId() : -1;
    }

    // Handles whatever the server sent (the host selects no events, so this
    // mostly delivers errors to the handler).
    void processEvents();

    // A top-level window, created unmapped.
    unsigned long createWindow(int width, int height, const std::string& title);
    void resizeWindow(unsigned long window, int width, int height);
    void showWindow(unsigned long window, bool visible);
    void destroyWindow(unsigned long window);

private:
    XDisplay() = default;

    void* display = nullptr;
    std::string displayName;
    std::unique_ptr<PrivateXServer> privateServer;
    // DISPLAY as it was before it named the private server; given back when
    // that server ends, so that a later open never takes the number, which
    // another process's server may have by then, for ours.
    std::optional<std::string> displayBefore;
};
} // namespace vst3host
