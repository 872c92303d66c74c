#include "platform/vst3host/Vst3Host.h"

namespace vst3host
{
Vst3Host::Vst3Host()
{
    display = XDisplay::open(displayError);
    if (display != nullptr)
        runLoop.watch(display->fd(), [this] { display->processEvents(); });
}

Vst3Host::~Vst3Host()
{
    if (display != nullptr)
        runLoop.unwatch(display->fd());
}

std::unique_ptr<PluginModule> Vst3Host::loadModule(const std::string& bundlePath,
                                                   std::string& error)
{
    return PluginModule::load(bundlePath, error);
}

std::unique_ptr<PluginInstance> Vst3Host::createInstance(PluginModule& module,
                                                         const ReaperServices* reaper,
                                                         std::string& error,
                                                         ProcessSettings settings)
{
    const ClassInfo* audioClass = module.findClass(kVstAudioEffectClass);
    if (audioClass == nullptr)
    {
        error = "the module has no audio effect class";
        return nullptr;
    }
    EditorSupport editor{display.get(), display != nullptr ? &runLoop : nullptr};
    return PluginInstance::create(module, *audioClass, reaper, editor, settings, error);
}

void Vst3Host::pump(std::chrono::milliseconds timeout)
{
    runLoop.runOnce(timeout);
}

bool Vst3Host::pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done())
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return done();
        pump(std::min(left, std::chrono::milliseconds(10)));
    }
    return true;
}
} // namespace vst3host
