// Binding an instance to REAPER when the host hands over its context.

#include "extension/instance/Extension.h"
#include "foundation/host/HostTrackQuery.h"
#include "shell/processor/PluginProcessor.h"
#include "shell/processor/ProcessorRegistry.h"
#include "foundation/host/ReaperApi.h"
#include "shell/host/ReaperHooks.h"
#include "extension/instance/UnsavedProject.h"
#include "reaper/ReaperHostApplication.h"

namespace
{
// REAPER's host-extension interface (add-ref'ed), or null when the host is
// not REAPER.
IReaperHostApplication* queryReaperInterface(Steinberg::FUnknown& host)
{
    void* reaper = nullptr;
    if (host.queryInterface(IReaperHostApplication_iid, &reaper) != Steinberg::kResultOk)
        return nullptr;
    return static_cast<IReaperHostApplication*>(reaper);
}
} // namespace

void AudioPluginAudioProcessor::setIHostApplication(Steinberg::FUnknown* host)
{
    // Once bound, further contexts are ignored; a failed attempt leaves apiBound false, so a later
    // call tries again.
    if (host == nullptr || apiBound)
        return;

    if (auto* reaper = queryReaperInterface(*host))
    {
        if (ReaperApi::bindAll([reaper](const char* name) { return reaper->getReaperApi(name); }))
        {
            // Set before completeReaperBinding() so that the query is in place when the Extension
            // starts.
            extension->instanceIdentity.hostTrackQuery = hostTrackQueryOf(*reaper);
            completeReaperBinding();
        }
        // Balances the reference taken by queryInterface, whether or not the binding succeeded.
        reaper->release();
    }

    // Also reached when the host isn't REAPER or binding failed.
    markUnsavedWhenCurrentProjectHasNoFile(extension->rootTree);
}

void AudioPluginAudioProcessor::completeReaperBinding()
{
    // Started before joining the registry, because the timer finds instances there and must not
    // tick one that hasn't started.
    extension->start();
    // Only the first processor registers the hooks, so this test must come before the insert
    // below.
    if (ReaperApi::plugin_register && ProcessorRegistry::isEmpty())
        registerReaperHooks();
    ProcessorRegistry::insert(this);
    apiBound = true;
}
