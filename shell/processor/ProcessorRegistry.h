#pragma once

#include <functional>
#include <set>

class AudioPluginAudioProcessor;
class ReaProject;

// Process-wide set of processors that finished binding to REAPER, ordered by
// address. Used only on the main thread (the host's message thread), so it
// takes no lock.
class ProcessorRegistry
{
public:
    using Set = std::set<AudioPluginAudioProcessor*, std::less<AudioPluginAudioProcessor*>>;

    static void insert(AudioPluginAudioProcessor* processor);
    static void erase(AudioPluginAudioProcessor* processor);
    static bool isEmpty();
    static bool contains(AudioPluginAudioProcessor* processor);

    // In ascending address order.
    static const Set& processors();

    // First registered processor (by address) whose Extension belongs to the
    // given project, or nullptr.
    static AudioPluginAudioProcessor* findForProject(ReaProject* project);
};
