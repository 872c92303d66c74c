/*
 * Builds the page script that announces an update and runs it in an instance's page. The instance
 * is held by weak reference, so a late notice finds null instead of a destroyed object.
 */
#include "extension/instance/UpdateNotice.h"

#include "extension/instance/Extension.h"
#include "pagechannel/protocol/PageScript.h"

juce::String updateAvailableScript(const juce::String& version, const juce::String& url)
{
    return "window.dispatchEvent(new CustomEvent('updateAvailable', { detail: { version: " +
           scriptStringLiteral(version) + ", url: " + scriptStringLiteral(url) + " } }));";
}

void postUpdateAvailable(const juce::WeakReference<Extension>& extension,
                         const juce::String& version, const juce::String& url)
{
    if (auto* instance = extension.get())
        evaluateInPage(instance->pageUpdates.webView, updateAvailableScript(version, url));
}
