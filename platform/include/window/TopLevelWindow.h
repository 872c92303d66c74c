#pragma once

// The few calls the plug-in makes on a host's top-level window (REAPER's
// floating FX window) directly rather than through the framework. On Windows
// they are GetWindowRect and SetWindowPos; elsewhere a stand-in acts on the
// window records of the simulated host (window/WindowRecord.h).

#include "reaper/ReaperTypes.h"

#include <optional>

namespace ferrulo::window
{
struct Bounds
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The window's outer bounds on screen, frame included; nothing when the
// handle is null or names no open window.
std::optional<Bounds> getWindowBounds(HWND window);

// Gives the window a new outer size, keeping its position and stacking
// order. False when the handle is null or names no open window.
bool setWindowSize(HWND window, int width, int height);
} // namespace ferrulo::window
