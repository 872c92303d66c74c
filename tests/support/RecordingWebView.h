#pragma once

#include "plugin/processor/PluginProcessor.h"
#include "webview/host/WebView.h"

namespace test_support
{
struct OwnProcessor
{
    AudioPluginAudioProcessor ownProcessor;
};
} // namespace test_support

// A page host for tests, with a processor of its own, that records the
// scripts it is asked to run instead of sending them to its page, and the
// full refreshes asked of it instead of running them (a real refresh would
// work on its own processor's instance, not the one under test).
struct RecordingWebView : private test_support::OwnProcessor, WebView
{
    RecordingWebView() : WebView(ownProcessor) {}

    void evaluateScript(const juce::String& script) override { scripts.add(script); }
    void fullRefresh(const juce::String& reason) override { refreshes.add(reason); }

    juce::StringArray scripts;
    juce::StringArray refreshes;
};
