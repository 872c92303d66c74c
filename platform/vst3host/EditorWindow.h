#pragma once

// A plug-in's editor view attached to a host window. The frame it hands the
// view also answers the VST3 Linux IRunLoop, which is how a JUCE plug-in
// learns to run its message loop on the host's main thread.

#include "platform/vst3host/RunLoop.h"
#include "platform/vst3host/XDisplay.h"

#include <string>

namespace vst3host
{
class EditorWindow : public Steinberg::IPlugFrame
{
public:
    EditorWindow(XDisplay& displayToUse, RunLoop& runLoopToUse)
        : display(displayToUse), runLoop(runLoopToUse)
    {
    }
    virtual ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // Creates the controller's editor view and attaches it to a new, unmapped
    // window. False (with a reason) when the plug-in offers no X11 editor.
    bool attach(Steinberg::Vst::IEditController* controller, const std::string& title,
                std::string& error);

    // Takes the view off its window (the plug-in deletes its editor); the
    // view object itself stays until releaseView().
    void detach();
    void releaseView();

    bool isAttached() const { return attached; }
    void show(bool visible);
    bool isShown() const { return shown; }

    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3HOST_HOST_OWNED_REFCOUNT

    tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                  Steinberg::ViewRect* newSize) override;

private:
    XDisplay& display;
    RunLoop& runLoop;
    Ref<Steinberg::IPlugView> view;
    unsigned long window = 0;
    bool attached = false;
    bool shown = false;
};
} // namespace vst3host
