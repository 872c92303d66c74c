// The instance's requests to the proxy service.

#include "extension/instance/Extension.h"

#include "extension/proxy/ProxyClient.h"
#include "extension/instance/UpdateNotice.h"

#include <juce_events/juce_events.h>

void Extension::sendPing()
{
    if (const auto address = proxy::endpoint("ping"))
        proxy::postInBackground(*address, proxy::instanceBody(instanceId), proxy::pingTimeoutMs);
}

void Extension::sendGoodbye()
{
    // Runs on the calling thread, unlike the ping, so the request has been made or has failed
    // before this returns.
    if (const auto address = proxy::endpoint("goodbye"))
        proxy::postAndForget(*address, proxy::instanceBody(instanceId), proxy::goodbyeTimeoutMs);
}

void Extension::checkForUpdate()
{
    const auto address = proxy::endpoint("version");
    if (!address)
        return;
    // The check can outlast the instance, so the callback must not capture a plain this.
    const juce::WeakReference<Extension> self(this);
    proxy::checkVersionInBackground(
        *address,
        [self](const proxy::VersionReply& reply)
        {
            // The callback runs on the request's thread. The reply is copied, as its reference
            // ends with the callback.
            juce::MessageManager::callAsync(
                [self, reply] { postUpdateAvailable(self, reply.version, reply.url); });
        });
}
