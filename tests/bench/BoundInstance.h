#pragma once

// A plug-in instance of the plug-in's own code in a simulated REAPER project:
// hosted as the first effect of the project's first track ("Host"), and
// bound to REAPER as a VST3 host binds it. Tracks added before bind() lie
// below the host track.

#include "extension/instance/Extension.h"
#include "platform/reaper/SimulatedReaper.h"
#include "platform/vst3host/HostContext.h"
#include "shell/processor/PluginProcessor.h"
#include "tests/support/TemporaryFolder.h"

#include <memory>
#include <string>

class BoundInstance
{
public:
    explicit BoundInstance(const std::string& projectFileName)
    {
        sim.setProjectPath(sim.currentProject(), resource.path() + "/" + projectFileName);
        sim.addHostedFx(sim.addTrack("Host"), "VST3: Ferrulo (Quorvel)", hostedId);
    }

    // Tracks "Track 1", "Track 2", ... at the end of the project, each with
    // the simulated filter effect.
    void addFilterTracks(int count)
    {
        const auto addFx = sim.function<reaper::fn::TrackFX_AddByName>("TrackFX_AddByName");
        for (int t = 0; t < count; ++t)
            addFx(sim.addTrack("Track " + std::to_string(t + 1)), "VST3: SimFilter", false, -1);
    }

    void bind()
    {
        services.getApi = [this](const char* name) { return sim.getReaperApi(name); };
        services.getParent = [this](vst3host::uint32 what)
        { return sim.hostedFxParent(hostedId, what); };
        context = std::make_unique<vst3host::HostContext>(&services);
        processor = std::make_unique<AudioPluginAudioProcessor>();
        processor->setIHostApplication(context.get());
    }

    Extension& extension() { return processor->getExtension(); }

    static constexpr int hostedId = 1;
    TemporaryFolder resource;
    simreaper::SimulatedReaper sim{resource.path()};
    vst3host::ReaperServices services;
    std::unique_ptr<vst3host::HostContext> context;
    std::unique_ptr<AudioPluginAudioProcessor> processor;
};
