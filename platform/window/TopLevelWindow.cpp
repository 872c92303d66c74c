#include "window/TopLevelWindow.h"

#include "window/WindowRecord.h"

namespace ferrulo::window
{
namespace
{
WindowRecord* openRecord(HWND window)
{
    auto* record = recordOf(window);
    return record != nullptr && record->open ? record : nullptr;
}
} // namespace

std::optional<Bounds> getWindowBounds(HWND window)
{
    const auto* record = openRecord(window);
    if (record == nullptr)
        return std::nullopt;
    return Bounds{record->x, record->y, record->width, record->height};
}

bool setWindowSize(HWND window, int width, int height)
{
    auto* record = openRecord(window);
    if (record == nullptr)
        return false;
    record->width = width;
    record->height = height;
    return true;
}
} // namespace ferrulo::window
