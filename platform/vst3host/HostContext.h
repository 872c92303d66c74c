#pragma once

// The host context a plug-in instance receives in initialize(): the VST3
// host application and, when the host stands in for REAPER, REAPER's
// host-extension interface (queried by its interface id).

#include "platform/vst3host/Vst3.h"
#include "reaper/ReaperHostApplication.h"

#include <functional>
#include <memory>
#include <string>

namespace vst3host
{
// What the host answers through REAPER's interface for one plug-in instance.
struct ReaperServices
{
    std::function<void*(const char* name)> getApi;
    std::function<void*(uint32 what)> getParent;
};

class ReaperInterface : public IReaperHostApplication
{
public:
    explicit ReaperInterface(ReaperServices servicesToUse) : services(std::move(servicesToUse)) {}
    virtual ~ReaperInterface() = default;

    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3HOST_HOST_OWNED_REFCOUNT

    void* PLUGIN_API getReaperApi(const char* funcname) override;
    void* PLUGIN_API getReaperParent(uint32 w) override;
    void* PLUGIN_API reaperExtended(uint32 call, void* parm1, void* parm2, void* parm3) override;

private:
    ReaperServices services;
};

class HostContext : public Steinberg::Vst::IHostApplication
{
public:
    // Without services the host is a plain VST3 host, not REAPER.
    explicit HostContext(const ReaperServices* reaper);
    virtual ~HostContext() = default;

    // Called when the plug-in asks for REAPER's interface, before it is
    // answered (the host uses this to settle the plug-in's message thread
    // before the plug-in starts working with REAPER).
    void onReaperRequested(std::function<void()> callback)
    {
        reaperRequested = std::move(callback);
    }
    bool reaperWasRequested() const { return requested; }

    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VST3HOST_HOST_OWNED_REFCOUNT

    tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid,
                                      void** obj) override;

private:
    std::unique_ptr<ReaperInterface> reaper;
    std::function<void()> reaperRequested;
    bool requested = false;
};
} // namespace vst3host
