/*
 * Opens the editor page in a headless Chromium and checks the link in both directions: the page's
 * announcement arrives in the native callback, and a script sent back runs in the page and answers
 * with an event.
 */
#include "HeadlessChromium.h"

#include "support/MessageLoop.h"
#include "support/RecordingWebView.h"
#include "handlers/events/EventRegistry.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;
using test_support::pumpUntil;

TEST(EditorPage, LoadsInChromiumAndAnnouncesItselfToTheNativeSide)
{
    if (HeadlessChromium::program().empty())
        GTEST_SKIP() << "chromium is not installed";

    // The payloads of the page's announcements.
    juce::Array<juce::var> payloads;
    // The callback refers to payloads, which is declared before the view so that it outlives it.
    ObservedWebView view(
        [&payloads](const PageEventEntry& entry, const juce::var& payload)
        {
            if (juce::String(entry.name) == "REACT_READY")
                payloads.add(payload);
        });
    const auto address = view.getPageAddress();
    ASSERT_TRUE(address.startsWith("http://127.0.0.1:")) << address;

    HeadlessChromium chromium;
    std::string error;
    ASSERT_TRUE(chromium.open(address.toStdString(), error)) << error;

    ASSERT_TRUE(pumpUntil([&] { return payloads.size() > 0; }, 60s))
        << "REACT_READY never reached the native side";
    EXPECT_EQ(payloads.size(), 1) << "the page announces itself once";

    // A script from the native side runs in the page; here it answers with an
    // event of its own.
    view.evaluateScript("window.__JUCE__.backend.emitEvent('REACT_READY', {probe: 7})");
    // Exactly one payload had arrived before, so the answer to the script is at index 1.
    ASSERT_TRUE(pumpUntil([&] { return payloads.size() > 1; }, 30s));
    EXPECT_EQ(static_cast<int>(payloads[1]["probe"]), 7);
}
