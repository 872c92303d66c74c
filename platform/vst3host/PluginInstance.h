#pragma once

// One plug-in instance as a VST3 host runs it: component and edit controller
// created from the module's factory, initialised with a host context,
// connected, set up for stereo processing, with its editor attached to a
// host window so that the plug-in's message thread is the host's main
// thread (see README.md, "Thread model").
//
// Everything except process() belongs to the main thread; process() belongs
// to the audio thread.

#include "platform/vst3host/EditorWindow.h"
#include "platform/vst3host/HostContext.h"
#include "platform/vst3host/PluginModule.h"
#include "platform/vst3host/ProcessSupport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vst3host
{
struct ProcessSettings
{
    double sampleRate = 48000.0;
    int32 maxBlockSize = 512;
};

struct Transport
{
    bool playing = false;
    double positionSeconds = 0.0;
    double tempo = 120.0;
};

// Where an instance's editor goes; null members mean no editor.
struct EditorSupport
{
    XDisplay* display = nullptr;
    RunLoop* runLoop = nullptr;
};

class PluginInstance
{
public:
    // Null with a reason in `error` when the plug-in cannot be set up. With
    // `reaper` the host context answers REAPER's interface.
    static std::unique_ptr<PluginInstance> create(PluginModule& module, const ClassInfo& audioClass,
                                                  const ReaperServices* reaper,
                                                  EditorSupport editor, ProcessSettings settings,
                                                  std::string& error);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    // One block of stereo audio (channel pointers for input and output).
    bool process(const float* const* inputs, float* const* outputs, int32 channels, int32 frames,
                 const Transport& transport);

    // The component's state, and restoring it (also handed to the controller).
    std::vector<std::uint8_t> saveState();
    bool restoreState(const std::vector<std::uint8_t>& state);

    int32 busCount(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection direction) const;
    Steinberg::Vst::BusInfo busInfo(Steinberg::Vst::MediaType type,
                                    Steinberg::Vst::BusDirection direction, int32 index) const;
    Steinberg::Vst::SpeakerArrangement arrangement(Steinberg::Vst::BusDirection direction,
                                                   int32 index) const;

    bool editorAttached() const { return editor != nullptr && editor->isAttached(); }
    void showEditor(bool visible);
    bool askedForReaper() const { return context->reaperWasRequested(); }
    const std::string& editorProblem() const { return editorError; }
    const ComponentHandler& handler() const { return componentHandler; }

private:
    PluginInstance() = default;

    bool createParts(PluginModule& module, const ClassInfo& audioClass, std::string& error);
    bool connectParts(std::string& error);
    bool setUpProcessing(ProcessSettings settings, std::string& error);
    void attachEditor();

    std::unique_ptr<HostContext> context;
    ComponentHandler componentHandler;
    Ref<Steinberg::Vst::IComponent> component;
    Ref<Steinberg::Vst::IAudioProcessor> processor;
    Ref<Steinberg::Vst::IEditController> controller;
    Ref<Steinberg::Vst::IConnectionPoint> componentConnection;
    Ref<Steinberg::Vst::IConnectionPoint> controllerConnection;
    std::unique_ptr<EditorWindow> editor;
    EditorSupport editorSupport;
    std::string title;
    std::string editorError;
    bool active = false;

    double sampleRate = 48000.0;
    EventList inputEvents;
    NoParameterChanges inputChanges;
    NoParameterChanges outputChanges;
};
} // namespace vst3host
