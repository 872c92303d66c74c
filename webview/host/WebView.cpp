#include "webview/host/WebView.h"

#include "extension/instance/Extension.h"
#include "plugin/processor/PluginProcessor.h"
#include "plugin/editor/TextInputFocus.h"
#include "webview/host/ResourceProvider.h"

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

WebView::WebView(AudioPluginAudioProcessor& processorIn)
    : processor(processorIn), extension(&processorIn.getExtension()), root(extension->rootTree),
      undoManager(&extension->undoManager), browser(browserOptions())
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
    return BrowserOptions{}
        .withBackend(BrowserOptions::Backend::webview2)
        .withWinWebView2Options(engineOptions())
        .withResourceProvider(getResource)
        .withNativeIntegrationEnabled()
        .withEventListener("REACT_READY", [this](juce::var payload) { reactReady(payload); });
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

void WebView::reactReady(const juce::var& payload)
{
    // The page's start-up requests are answered by the page event handlers.
    juce::ignoreUnused(payload);
}

void WebView::fullRefresh(const juce::String& reason)
{
    juce::ignoreUnused(reason);
    extension->scanProject();
    extension->ensureSlotTracks();
    extension->checkForUpdate();
}

juce::String WebView::getPageAddress() const
{
    return browser.getPageAddress();
}
