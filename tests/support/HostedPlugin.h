#pragma once

// A plug-in loaded into the VST3 host, optionally inside a simulated REAPER
// project (its first track, "Plug-in", holding the plug-in as FX 0), for the
// tests. The instance is made at once, or later by the test (Start::later)
// once it has built its project or wrapped the REAPER API.

#include "platform/reaper/SimulatedReaper.h"
#include "platform/vst3host/Vst3Host.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

struct HostedPlugin
{
    enum class Host
    {
        Reaper,
        PlainVst3,
    };
    enum class Start
    {
        now,
        later,
    };

    explicit HostedPlugin(const char* bundle, Host kind = Host::Reaper, Start start = Start::now)
        : reaper(resource.path()), hostKind(kind)
    {
        std::string error;
        module = host.loadModule(bundle, error);
        if (module == nullptr)
        {
            ADD_FAILURE() << error;
            return;
        }
        track = reaper.addTrack("Plug-in");
        reaper.addHostedFx(track, "VST3: " + module->classes().at(0).name, hostedId);
        services.getApi = [this](const char* name) { return reaper.getReaperApi(name); };
        services.getParent = [this](vst3host::uint32 w)
        { return reaper.hostedFxParent(hostedId, w); };
        if (start == Start::now)
            instance = newInstance();
    }

    ~HostedPlugin()
    {
        instance.reset();
        module.reset();
    }

    // A new instance of the plug-in in the track's FX slot (as REAPER loads
    // it when the project opens); null after a reported failure.
    std::unique_ptr<vst3host::PluginInstance> newInstance()
    {
        if (module == nullptr)
            return nullptr;
        std::string error;
        auto made =
            host.createInstance(*module, hostKind == Host::Reaper ? &services : nullptr, error);
        if (made == nullptr)
            ADD_FAILURE() << error;
        return made;
    }

    static constexpr int hostedId = 7;
    TemporaryFolder resource;
    simreaper::SimulatedReaper reaper;
    vst3host::Vst3Host host;
    std::unique_ptr<vst3host::PluginModule> module;
    vst3host::ReaperServices services;
    MediaTrack* track = nullptr;
    std::unique_ptr<vst3host::PluginInstance> instance;

private:
    Host hostKind;
};
