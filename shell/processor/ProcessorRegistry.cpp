/*
 * Holds the process's single set of processors and answers lookups from it. The pointers are
 * non-owning, so a processor must be erased before it is destroyed.
 */
#include "shell/processor/ProcessorRegistry.h"

#include "extension/instance/Extension.h"
#include "shell/processor/PluginProcessor.h"

namespace
{
ProcessorRegistry::Set& registrySet()
{
    // Built at the first call, so it doesn't depend on the order in which static objects are
    // initialised.
    static ProcessorRegistry::Set set;
    return set;
}
} // namespace

void ProcessorRegistry::insert(AudioPluginAudioProcessor* processor)
{
    registrySet().insert(processor);
}

void ProcessorRegistry::erase(AudioPluginAudioProcessor* processor)
{
    registrySet().erase(processor);
}

bool ProcessorRegistry::isEmpty()
{
    return registrySet().empty();
}

bool ProcessorRegistry::contains(AudioPluginAudioProcessor* processor)
{
    return registrySet().count(processor) != 0;
}

const ProcessorRegistry::Set& ProcessorRegistry::processors()
{
    return registrySet();
}

AudioPluginAudioProcessor* ProcessorRegistry::findForProject(ReaProject* project)
{
    // Dereferences each Extension unchecked: a processor must have one for as long as it is
    // registered.
    for (auto* processor : registrySet())
        if (processor->getExtension().project == project)
            return processor;
    return nullptr;
}
