#include "browser/WebBrowserComponent.h"

#include "BrowserBridge.h"

#include <cstdio>

namespace ferrulo::browser
{
WebBrowserComponent::WebBrowserComponent(const Options& options)
    : bridge(BrowserBridge::start(options))
{
    setOpaque(true);
}

WebBrowserComponent::WebBrowserComponent() : WebBrowserComponent(Options{}) {}

WebBrowserComponent::~WebBrowserComponent()
{
    bridge->shutdown();
}

juce::String WebBrowserComponent::getResourceProviderRoot()
{
    return "https://juce.backend/";
}

void WebBrowserComponent::goToURL(const juce::String& url, const juce::StringArray*,
                                  const juce::MemoryBlock*)
{
    const auto root = getResourceProviderRoot();
    const auto base = bridge->getBaseAddress();
    if (url.startsWith(root) && base.isEmpty())
    {
        std::printf("Editor page: not served (no loopback port could be opened)\n");
        std::fflush(stdout);
        return;
    }
    pageAddress = url.startsWith(root) ? base + url.substring(root.length()) : url;
    // The page is shown by whichever browser opens this address.
    std::printf("Editor page: %s\n", pageAddress.toRawUTF8());
    std::fflush(stdout);
    repaint();
}

juce::String WebBrowserComponent::getPageAddress() const
{
    return pageAddress;
}

void WebBrowserComponent::evaluateJavascript(const juce::String& script,
                                             EvaluationCallback callback)
{
    bridge->evaluate(script, std::move(callback));
}

void WebBrowserComponent::emitEventIfBrowserIsVisible(const juce::Identifier& eventId,
                                                      const juce::var& object)
{
    bridge->emitEvent(eventId, object);
}

void WebBrowserComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff080808));
    g.setColour(juce::Colour(0xff888888));
    g.setFont(15.0f);
    const auto text = pageAddress.isEmpty() ? juce::String("Editor page not opened")
                                            : "Editor page: " + pageAddress;
    g.drawFittedText(text, getLocalBounds().reduced(20), juce::Justification::centred, 3);
}
} // namespace ferrulo::browser
