#include "HeadlessChromium.h"

#include "plugin/processor/PluginProcessor.h"
#include "webview/host/WebView.h"
#include "webview/events/EventRegistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace
{
using namespace std::chrono_literals;

struct OwnProcessor
{
    AudioPluginAudioProcessor ownProcessor;
};

// The page host as the editor builds it, counting the page's announcements.
struct ObservedWebView : private OwnProcessor, WebView
{
    ObservedWebView() : WebView(ownProcessor) {}

    void receivePageEvent(const PageEventEntry& entry, const juce::var& payload,
                          juce::WebBrowserComponent::NativeFunctionCompletion completion) override
    {
        if (juce::String(entry.name) == "REACT_READY")
            payloads.add(payload);
        WebView::receivePageEvent(entry, payload, std::move(completion));
    }

    juce::Array<juce::var> payloads;
};

// Runs the message loop until `done` answers true or the time is up.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    return true;
}
} // namespace

TEST(EditorPage, LoadsInChromiumAndAnnouncesItselfToTheNativeSide)
{
    if (HeadlessChromium::program().empty())
        GTEST_SKIP() << "chromium is not installed";

    ObservedWebView view;
    const auto address = view.getPageAddress();
    ASSERT_TRUE(address.startsWith("http://127.0.0.1:")) << address;

    HeadlessChromium chromium;
    std::string error;
    ASSERT_TRUE(chromium.open(address.toStdString(), error)) << error;

    ASSERT_TRUE(pumpUntil([&] { return view.payloads.size() > 0; }, 60s))
        << "REACT_READY never reached the native side";
    EXPECT_EQ(view.payloads.size(), 1) << "the page announces itself once";

    // A script from the native side runs in the page; here it answers with an
    // event of its own.
    view.evaluateScript("window.__JUCE__.backend.emitEvent('REACT_READY', {probe: 7})");
    ASSERT_TRUE(pumpUntil([&] { return view.payloads.size() > 1; }, 30s));
    EXPECT_EQ(static_cast<int>(view.payloads[1]["probe"]), 7);
}
