#include "platform/vst3host/PluginInstance.h"

#include "platform/vst3host/MemoryStream.h"

namespace vst3host
{
namespace Vst = Steinberg::Vst;

std::unique_ptr<PluginInstance> PluginInstance::create(PluginModule& module,
                                                       const ClassInfo& audioClass,
                                                       const ReaperServices* reaper,
                                                       EditorSupport editor,
                                                       ProcessSettings settings, std::string& error)
{
    std::unique_ptr<PluginInstance> instance(new PluginInstance());
    instance->context = std::make_unique<HostContext>(reaper);
    instance->editorSupport = editor;
    instance->title = audioClass.name;
    // The first thing a REAPER-aware plug-in does with the host is ask for
    // REAPER; its editor is attached right then, so that everything it does
    // from there on runs on the host's main thread.
    PluginInstance* self = instance.get();
    instance->context->onReaperRequested([self] { self->attachEditor(); });

    if (!instance->createParts(module, audioClass, error) || !instance->connectParts(error))
        return nullptr;
    instance->attachEditor();
    if (!instance->setUpProcessing(settings, error))
        return nullptr;
    return instance;
}

bool PluginInstance::createParts(PluginModule& module, const ClassInfo& audioClass,
                                 std::string& error)
{
    Steinberg::IPluginFactory* factory = module.factory();
    if (factory->createInstance(audioClass.cid.data(), Vst::IComponent_iid, component.out()) !=
            Steinberg::kResultOk ||
        !component)
    {
        error = "the factory cannot create the audio component";
        return false;
    }
    if (component->initialize(context.get()) != Steinberg::kResultOk)
    {
        error = "the audio component failed to initialise";
        return false;
    }
    processor = component.query<Vst::IAudioProcessor>(Vst::IAudioProcessor_iid);
    Steinberg::TUID controllerId{};
    if (component->getControllerClassId(controllerId) == Steinberg::kResultTrue)
        factory->createInstance(controllerId, Vst::IEditController_iid, controller.out());
    if (!controller)
        controller = component.query<Vst::IEditController>(Vst::IEditController_iid);
    if (!processor || !controller)
    {
        error = "the plug-in lacks an audio processor or an edit controller";
        return false;
    }
    if (controller->initialize(context.get()) != Steinberg::kResultOk)
    {
        error = "the edit controller failed to initialise";
        return false;
    }
    controller->setComponentHandler(&componentHandler);
    return true;
}

bool PluginInstance::connectParts(std::string& error)
{
    componentConnection = component.query<Vst::IConnectionPoint>(Vst::IConnectionPoint_iid);
    controllerConnection = controller.query<Vst::IConnectionPoint>(Vst::IConnectionPoint_iid);
    if (componentConnection && controllerConnection)
    {
        componentConnection->connect(controllerConnection.get());
        controllerConnection->connect(componentConnection.get());
    }
    // The controller learns the component's state, as after loading a project.
    MemoryStream state;
    if (component->getState(&state) == Steinberg::kResultOk)
    {
        state.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        controller->setComponentState(&state);
    }
    (void)error;
    return true;
}

bool PluginInstance::setUpProcessing(ProcessSettings settings, std::string& error)
{
    sampleRate = settings.sampleRate;
    std::vector<Vst::SpeakerArrangement> ins(
        static_cast<std::size_t>(busCount(Vst::kAudio, Vst::kInput)), Vst::SpeakerArr::kStereo);
    std::vector<Vst::SpeakerArrangement> outs(
        static_cast<std::size_t>(busCount(Vst::kAudio, Vst::kOutput)), Vst::SpeakerArr::kStereo);
    if (processor->setBusArrangements(ins.data(), static_cast<int32>(ins.size()), outs.data(),
                                      static_cast<int32>(outs.size())) != Steinberg::kResultTrue)
    {
        error = "the plug-in refuses stereo buses";
        return false;
    }
    for (auto type : {Vst::kAudio, Vst::kEvent})
        for (auto direction : {Vst::kInput, Vst::kOutput})
            for (int32 i = 0; i < busCount(type, direction); ++i)
                component->activateBus(type, direction, i, i == 0);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, settings.maxBlockSize,
                            settings.sampleRate};
    if (processor->setupProcessing(setup) != Steinberg::kResultOk)
    {
        error = "the plug-in refuses the processing setup";
        return false;
    }
    component->setActive(true);
    processor->setProcessing(true);
    active = true;
    return true;
}

void PluginInstance::attachEditor()
{
    if (editor != nullptr || editorSupport.display == nullptr || editorSupport.runLoop == nullptr ||
        !controller)
        return;
    editor = std::make_unique<EditorWindow>(*editorSupport.display, *editorSupport.runLoop);
    if (!editor->attach(controller.get(), title, editorError))
        editor.reset();
}

PluginInstance::~PluginInstance()
{
    if (active)
    {
        processor->setProcessing(false);
        component->setActive(false);
    }
    // Pending messages of the plug-in are handled while its editor still
    // ties its message loop to this thread.
    if (editorAttached())
        for (int i = 0; i < 3; ++i)
            editorSupport.runLoop->runOnce(std::chrono::milliseconds(0));
    if (editor != nullptr)
        editor->detach();
    if (componentConnection && controllerConnection)
    {
        controllerConnection->disconnect(componentConnection.get());
        componentConnection->disconnect(controllerConnection.get());
    }
    componentConnection.reset();
    controllerConnection.reset();
    if (controller)
        controller->terminate();
    if (component)
        component->terminate();
    // The component goes last: JUCE keeps itself initialised for as long as
    // a component or an editor view exists, and the processor must not
    // outlive that.
    processor.reset();
    controller.reset();
    editor.reset();
    component.reset();
}

bool PluginInstance::process(const float* const* inputs, float* const* outputs, int32 channels,
                             int32 frames, const Transport& transport)
{
    Vst::AudioBusBuffers in{};
    in.numChannels = channels;
    in.channelBuffers32 = const_cast<float**>(inputs);
    Vst::AudioBusBuffers out{};
    out.numChannels = channels;
    out.channelBuffers32 = const_cast<float**>(outputs);

    Vst::ProcessContext time{};
    time.state = Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kTimeSigValid |
                 Vst::ProcessContext::kProjectTimeMusicValid |
                 (transport.playing ? static_cast<uint32>(Vst::ProcessContext::kPlaying) : 0u);
    time.sampleRate = sampleRate;
    time.projectTimeSamples = static_cast<Steinberg::int64>(transport.positionSeconds * sampleRate);
    time.projectTimeMusic = transport.positionSeconds * transport.tempo / 60.0;
    time.tempo = transport.tempo;
    time.timeSigNumerator = 4;
    time.timeSigDenominator = 4;

    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = frames;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    data.inputParameterChanges = &inputChanges;
    data.outputParameterChanges = &outputChanges;
    data.inputEvents = &inputEvents;
    data.processContext = &time;
    return processor->process(data) == Steinberg::kResultOk;
}

std::vector<std::uint8_t> PluginInstance::saveState()
{
    MemoryStream stream;
    component->getState(&stream);
    return stream.data();
}

bool PluginInstance::restoreState(const std::vector<std::uint8_t>& state)
{
    MemoryStream stream(state);
    const tresult result = component->setState(&stream);
    stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    controller->setComponentState(&stream);
    return result == Steinberg::kResultOk;
}

int32 PluginInstance::busCount(Vst::MediaType type, Vst::BusDirection direction) const
{
    return component->getBusCount(type, direction);
}

Vst::BusInfo PluginInstance::busInfo(Vst::MediaType type, Vst::BusDirection direction,
                                     int32 index) const
{
    Vst::BusInfo info{};
    component->getBusInfo(type, direction, index, info);
    return info;
}

Vst::SpeakerArrangement PluginInstance::arrangement(Vst::BusDirection direction, int32 index) const
{
    Vst::SpeakerArrangement result = 0;
    processor->getBusArrangement(direction, index, result);
    return result;
}

void PluginInstance::showEditor(bool visible)
{
    if (editor != nullptr)
        editor->show(visible);
}
} // namespace vst3host
