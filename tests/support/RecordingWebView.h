#pragma once

#include "plugin/PluginProcessor.h"
#include "webview/WebView.h"

namespace test_support
{
struct OwnProcessor
{
    AudioPluginAudioProcessor ownProcessor;
};
} // namespace test_support

// A page host for tests, with a processor of its own, that records the
// scripts it is asked to run instead of sending them to its page.
struct RecordingWebView : private test_support::OwnProcessor, WebView
{
    RecordingWebView() : WebView(ownProcessor) {}

    void evaluateScript(const juce::String& script) override { scripts.add(script); }

    juce::StringArray scripts;
};
