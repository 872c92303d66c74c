/*
 * Connects the editor page with the native side. The constructor builds the browser from
 * browserOptions(), which registers the page events against this object, and then opens the page
 * at the resource provider's root. From then on scripts go out through evaluateScript, and the
 * page's events and native calls come in through receivePageEvent, which hands them to the handler
 * of their registration entry.
 */
#include "handlers/host/WebView.h"

#include "extension/instance/Extension.h"
#include "pagechannel/host/TextInputFocus.h"
#include "pagechannel/host/ResourceProvider.h"
#include "handlers/events/EventRegistry.h"

namespace
{
using BrowserOptions = juce::WebBrowserComponent::Options;

// The engine keeps its profile in a folder of its own under the system's
// temporary folder.
BrowserOptions::WinWebView2 engineOptions()
{
    const auto temporary = juce::File::getSpecialLocation(juce::File::tempDirectory);
    return BrowserOptions::WinWebView2{}.withUserDataFolder(
        temporary.getChildFile("MyReaperExtension_WebView2"));
}
} // namespace

// Members are initialised in the order of their declaration: extension comes first because the
// next three read through it. browserOptions() runs before the browser exists, so it may pass this
// object on but must not touch the browser.
WebView::WebView(Extension& extensionIn)
    : extension(&extensionIn), root(extension->rootTree), undoManager(&extension->undoManager),
      modulatorNodes(&extension->modulatorNodes), browser(browserOptions())
{
    browser.goToURL(juce::WebBrowserComponent::getResourceProviderRoot());
    addAndMakeVisible(browser);
}

// A page that goes while one of its text fields has the focus never reports
// the blur; REAPER's shortcuts would stay kept from it for good.
WebView::~WebView()
{
    textInputHasFocus = false;
}

BrowserOptions WebView::browserOptions()
{
    return withPageEvents(BrowserOptions{}
                              .withBackend(BrowserOptions::Backend::webview2)
                              .withWinWebView2Options(engineOptions())
                              .withResourceProvider(getResource)
                              .withNativeIntegrationEnabled(),
                          *this);
}

void WebView::resized()
{
    browser.setBounds(getLocalBounds());
}

void WebView::actionListenerCallback(const juce::String& message)
{
    evaluateScript(message);
}

void WebView::evaluateScript(const juce::String& script)
{
    browser.evaluateJavascript(script);
}

void WebView::receivePageEvent(const PageEventEntry& entry, const juce::var& payload,
                               juce::WebBrowserComponent::NativeFunctionCompletion completion)
{
    // The context takes over the completion, and both the number check and the handler work
    // through it. A payload that fails the check never reaches the handler.
    EventContext context(*this, std::move(completion), entry.name);
    if (jsonNumbersAreFinite(context, payload))
        entry.handler(context, payload);
}

void WebView::fullRefresh(const juce::String& reason)
{
    juce::ignoreUnused(reason);
    extension->parseReact();
    extension->scanProject();
    extension->ensureSlotTracks();
    extension->checkForUpdate();
}

juce::String WebView::getPageAddress() const
{
    return browser.getPageAddress();
}
