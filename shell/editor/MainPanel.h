#pragma once

#include "handlers/host/WebView.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

class AudioPluginAudioProcessor;

// The editor window's content: the page host, filling the whole panel.
class MainPanel : public juce::Component, public juce::Timer
{
public:
    static constexpr int timerIntervalMs = 10;

    explicit MainPanel(AudioPluginAudioProcessor& processor);
    // Forgets the page in the instance's update batch before the page host
    // goes, so nothing reaches a destroyed page.
    ~MainPanel() override;

    void resized() override;
    void timerCallback() override;

    AudioPluginAudioProcessor& processor;
    WebView webView;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainPanel)
};
