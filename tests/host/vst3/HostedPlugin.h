#pragma once

// A plug-in loaded into the VST3 host, optionally inside a simulated REAPER
// project (its first track holding the plug-in as FX 0), for the tests.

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

    explicit HostedPlugin(const char* bundle, Host kind = Host::Reaper) : reaper(resource.path())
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
        instance = host.createInstance(*module, kind == Host::Reaper ? &services : nullptr, error);
        if (instance == nullptr)
            ADD_FAILURE() << error;
    }

    ~HostedPlugin()
    {
        instance.reset();
        module.reset();
    }

    static constexpr int hostedId = 7;
    TemporaryFolder resource;
    simreaper::SimulatedReaper reaper;
    vst3host::Vst3Host host;
    std::unique_ptr<vst3host::PluginModule> module;
    vst3host::ReaperServices services;
    MediaTrack* track = nullptr;
    std::unique_ptr<vst3host::PluginInstance> instance;
};
