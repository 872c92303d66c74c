#pragma once

#include "shell/processor/PluginProcessor.h"
#include "handlers/host/WebView.h"

#include <functional>
#include <utility>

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
// work on its own processor's instance, not the one under test). A test may
// give each refresh work to do besides, such as the part of a refresh it
// needs (the scan and the slot tracks).
struct RecordingWebView : private test_support::OwnProcessor, WebView
{
    RecordingWebView() : WebView(ownProcessor.getExtension()) {}

    void evaluateScript(const juce::String& script) override { scripts.add(script); }
    void fullRefresh(const juce::String& reason) override
    {
        refreshes.add(reason);
        if (onRefresh)
            onRefresh();
    }

    // The scripts received that mention the text, in order.
    juce::StringArray scriptsWith(const juce::String& text) const
    {
        juce::StringArray found;
        for (const auto& script : scripts)
            if (script.contains(text))
                found.add(script);
        return found;
    }

    juce::StringArray scripts;
    juce::StringArray refreshes;
    std::function<void()> onRefresh;
};

// A page host for tests, with a processor of its own, that shows every page
// event it receives (on whatever thread it arrives) to an observer before
// handling it as usual.
struct ObservedWebView : private test_support::OwnProcessor, WebView
{
    using Observer = std::function<void(const PageEventEntry&, const juce::var&)>;

    explicit ObservedWebView(Observer observe)
        : WebView(ownProcessor.getExtension()), observer(std::move(observe))
    {
    }

    void receivePageEvent(const PageEventEntry& entry, const juce::var& payload,
                          juce::WebBrowserComponent::NativeFunctionCompletion completion) override
    {
        if (observer)
            observer(entry, payload);
        WebView::receivePageEvent(entry, payload, std::move(completion));
    }

    Observer observer;
};
