#include "platform/vst3host/XDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

namespace vst3host
{
namespace
{
// Xlib's default handler ends the process. Without a window manager, JUCE
// asks for atoms and window properties that do not exist; those errors are
// expected and ignored. Others are reported when FERRULO_HOST_X_ERRORS is set.
int onXError(Display* display, XErrorEvent* event)
{
    if (std::getenv("FERRULO_HOST_X_ERRORS") != nullptr)
    {
        char text[128] = {};
        XGetErrorText(display, event->error_code, text, sizeof(text));
        std::fprintf(stderr, "vst3host: X error ignored: %s (request %d)\n", text,
                     event->request_code);
    }
    return 0;
}

Display* connect(const char* name)
{
    return name == nullptr || name[0] == '\0' ? nullptr : XOpenDisplay(name);
}

Display* xlib(void* display)
{
    return static_cast<Display*>(display);
}
} // namespace

std::unique_ptr<XDisplay> XDisplay::open(std::string& error)
{
    static const bool threadsReady = XInitThreads() != 0;
    (void)threadsReady;
    XSetErrorHandler(onXError);

    std::unique_ptr<XDisplay> result(new XDisplay());
    Display* display = connect(std::getenv("DISPLAY"));
    if (display == nullptr)
    {
        auto server = std::make_unique<PrivateXServer>();
        if (!server->start(error))
            return nullptr;
        display = connect(server->displayName().c_str());
        if (display == nullptr)
        {
            error = "cannot connect to the private X server " + server->displayName();
            return nullptr;
        }
        if (const char* before = std::getenv("DISPLAY"))
            result->displayBefore = before;
        else
            result->displayBefore = std::string();
        ::setenv("DISPLAY", server->displayName().c_str(), 1);
        result->privateServer = std::move(server);
    }
    result->display = display;
    result->displayName = DisplayString(display);
    return result;
}

XDisplay::~XDisplay()
{
    if (display != nullptr)
        XCloseDisplay(xlib(display));
    const char* now = std::getenv("DISPLAY");
    if (displayBefore && privateServer != nullptr && now != nullptr &&
        privateServer->displayName() == now)
    {
        if (displayBefore->empty())
            ::unsetenv("DISPLAY");
        else
            ::setenv("DISPLAY", displayBefore->c_str(), 1);
    }
}

int XDisplay::fd() const
{
    return ConnectionNumber(xlib(display));
}

void XDisplay::processEvents()
{
    Display* d = xlib(display);
    while (XPending(d) > 0)
    {
        XEvent event;
        XNextEvent(d, &event);
    }
}

unsigned long XDisplay::createWindow(int width, int height, const std::string& title)
{
    Display* d = xlib(display);
    const int screen = DefaultScreen(d);
    const Window window = XCreateSimpleWindow(
        d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
        0, BlackPixel(d, screen), BlackPixel(d, screen));
    XStoreName(d, window, title.c_str());
    XFlush(d);
    return window;
}

void XDisplay::resizeWindow(unsigned long window, int width, int height)
{
    XResizeWindow(xlib(display), window, static_cast<unsigned>(width > 0 ? width : 1),
                  static_cast<unsigned>(height > 0 ? height : 1));
    XFlush(xlib(display));
}

void XDisplay::showWindow(unsigned long window, bool visible)
{
    if (visible)
        XMapRaised(xlib(display), window);
    else
        XUnmapWindow(xlib(display), window);
    XFlush(xlib(display));
}

void XDisplay::destroyWindow(unsigned long window)
{
    XDestroyWindow(xlib(display), window);
    XFlush(xlib(display));
}
} // namespace vst3host
