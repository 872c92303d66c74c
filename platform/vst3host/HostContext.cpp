#include "platform/vst3host/HostContext.h"

namespace vst3host
{
tresult PLUGIN_API ReaperInterface::queryInterface(const Steinberg::TUID queried, void** obj)
{
    if (sameIid(queried, Steinberg::FUnknown_iid) || sameIid(queried, IReaperHostApplication_iid))
        return answer(static_cast<IReaperHostApplication*>(this), obj);
    return answer<Steinberg::FUnknown>(nullptr, obj);
}

void* PLUGIN_API ReaperInterface::getReaperApi(const char* funcname)
{
    return services.getApi ? services.getApi(funcname) : nullptr;
}

void* PLUGIN_API ReaperInterface::getReaperParent(uint32 w)
{
    return services.getParent ? services.getParent(w) : nullptr;
}

void* PLUGIN_API ReaperInterface::reaperExtended(uint32, void*, void*, void*)
{
    return nullptr;
}

HostContext::HostContext(const ReaperServices* services)
{
    if (services != nullptr)
        reaper = std::make_unique<ReaperInterface>(*services);
}

tresult PLUGIN_API HostContext::queryInterface(const Steinberg::TUID queried, void** obj)
{
    if (sameIid(queried, Steinberg::FUnknown_iid) || sameIid(queried, Steinberg::Vst::IHostApplication_iid))
        return answer(static_cast<Steinberg::Vst::IHostApplication*>(this), obj);
    if (reaper != nullptr && sameIid(queried, IReaperHostApplication_iid))
    {
        if (!requested && reaperRequested)
        {
            requested = true;
            reaperRequested();
        }
        requested = true;
        return answer(static_cast<IReaperHostApplication*>(reaper.get()), obj);
    }
    return answer<Steinberg::FUnknown>(nullptr, obj);
}

tresult PLUGIN_API HostContext::getName(Steinberg::Vst::String128 name)
{
    const char16_t* text = u"REAPER stand-in";
    int i = 0;
    for (; text[i] != 0 && i < 127; ++i)
        name[i] = static_cast<Steinberg::Vst::TChar>(text[i]);
    name[i] = 0;
    return Steinberg::kResultOk;
}

tresult PLUGIN_API HostContext::createInstance(Steinberg::TUID, Steinberg::TUID, void** obj)
{
    if (obj != nullptr)
        *obj = nullptr;
    return Steinberg::kNotImplemented;
}
} // namespace vst3host
