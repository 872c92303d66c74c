#pragma once

// Processors of the plug-in's own code, bound in this process to a simulated
// REAPER through a VST3 host context that answers REAPER's interface. The
// hooks they register are this process's functions, so the simulator's
// drivers (timer, commands, keys) run the real hook code.

#include "extension/instance/Extension.h"
#include "platform/reaper/SimulatedReaper.h"
#include "platform/vst3host/HostContext.h"
#include "shell/processor/PluginProcessor.h"
#include "pagechannel/host/TextInputFocus.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

class InProcessReaper : public ::testing::Test
{
protected:
    InProcessReaper()
    {
        vst3host::ReaperServices services;
        services.getApi = [this](const char* name) -> void*
        {
            asked.push_back(name);
            return missing.count(name) != 0 ? nullptr : lookUp(name);
        };
        context = std::make_unique<vst3host::HostContext>(&services);
    }

    ~InProcessReaper() override
    {
        textInputHasFocus = false;
        processors.clear();
    }

    // What the host answers for a function name; tests may replace entries.
    virtual void* lookUp(const char* name) { return reaper.getReaperApi(name); }

    // A new processor that has been handed the host context.
    AudioPluginAudioProcessor& bindNew()
    {
        auto& processor = createUnbound();
        processor.setIHostApplication(context.get());
        return processor;
    }

    AudioPluginAudioProcessor& createUnbound()
    {
        processors.push_back(std::make_unique<AudioPluginAudioProcessor>());
        return *processors.back();
    }

    void destroy(AudioPluginAudioProcessor& processor)
    {
        std::erase_if(processors, [&](const auto& p) { return p.get() == &processor; });
    }

    static juce::var unsaved(AudioPluginAudioProcessor& processor);
    bool hooksRegistered(std::size_t count) const;
    int playState() const;
    bool pluginWindowOpen(MediaTrack* track) const;

    TemporaryFolder resource;
    simreaper::SimulatedReaper reaper{resource.path()};
    std::vector<std::string> asked;
    std::set<std::string> missing;
    std::unique_ptr<vst3host::HostContext> context;
    std::vector<std::unique_ptr<AudioPluginAudioProcessor>> processors;
};
