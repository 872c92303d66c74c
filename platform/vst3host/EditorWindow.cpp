#include "platform/vst3host/EditorWindow.h"

#include <algorithm>
#include <cstdint>

namespace vst3host
{
EditorWindow::~EditorWindow()
{
    detach();
    releaseView();
}

bool EditorWindow::attach(Steinberg::Vst::IEditController* controller, const std::string& title,
                          std::string& error)
{
    if (attached)
        return true;
    view = Ref<Steinberg::IPlugView>(controller->createView(Steinberg::Vst::ViewType::kEditor));
    if (!view)
    {
        error = "the plug-in offers no editor view";
        return false;
    }
    if (view->isPlatformTypeSupported(Steinberg::kPlatformTypeX11EmbedWindowID) !=
        Steinberg::kResultTrue)
    {
        error = "the plug-in's editor cannot be embedded in an X11 window";
        view.reset();
        return false;
    }
    Steinberg::ViewRect size{0, 0, 640, 480};
    view->getSize(&size);
    // A view that takes its size from the host's window may start empty; X
    // windows have at least one pixel.
    window =
        display.createWindow(std::max(1, size.getWidth()), std::max(1, size.getHeight()), title);
    view->setFrame(this);
    const auto parent = reinterpret_cast<void*>(static_cast<std::uintptr_t>(window));
    if (view->attached(parent, Steinberg::kPlatformTypeX11EmbedWindowID) != Steinberg::kResultTrue)
    {
        error = "the plug-in's editor refused the host window";
        view->setFrame(nullptr);
        view.reset();
        display.destroyWindow(window);
        window = 0;
        return false;
    }
    attached = true;
    return true;
}

void EditorWindow::detach()
{
    if (!attached)
        return;
    view->removed();
    view->setFrame(nullptr);
    attached = false;
    shown = false;
    display.destroyWindow(window);
    window = 0;
}

void EditorWindow::releaseView()
{
    view.reset();
}

void EditorWindow::show(bool visible)
{
    if (!attached || visible == shown)
        return;
    display.showWindow(window, visible);
    shown = visible;
}

tresult PLUGIN_API EditorWindow::queryInterface(const Steinberg::TUID queried, void** obj)
{
    if (sameIid(queried, Steinberg::FUnknown_iid) || sameIid(queried, Steinberg::IPlugFrame_iid))
        return answer(static_cast<Steinberg::IPlugFrame*>(this), obj);
    if (sameIid(queried, Steinberg::Linux::IRunLoop_iid))
        return answer(static_cast<Steinberg::Linux::IRunLoop*>(&runLoop), obj);
    return answer<Steinberg::FUnknown>(nullptr, obj);
}

tresult PLUGIN_API EditorWindow::resizeView(Steinberg::IPlugView* resized,
                                            Steinberg::ViewRect* newSize)
{
    if (resized == nullptr || newSize == nullptr || resized != view.get())
        return Steinberg::kInvalidArgument;
    if (window != 0)
        display.resizeWindow(window, newSize->getWidth(), newSize->getHeight());
    resized->onSize(newSize);
    return Steinberg::kResultTrue;
}
} // namespace vst3host
