#pragma once

// A top-level window as the window stand-in sees it. The simulated host owns
// one record per window and hands out the record's address as the window's
// handle; the stand-in of window/TopLevelWindow.h reads and changes it.

#include "reaper/ReaperTypes.h"

namespace ferrulo::window
{
struct WindowRecord
{
    bool open = false; // a closed window answers no call
    int x = 0;
    int y = 0;
    int width = 0; // outer size, frame included
    int height = 0;
};

inline HWND handleOf(WindowRecord& record)
{
    return reinterpret_cast<HWND>(&record);
}

inline WindowRecord* recordOf(HWND window)
{
    return reinterpret_cast<WindowRecord*>(window);
}
} // namespace ferrulo::window
