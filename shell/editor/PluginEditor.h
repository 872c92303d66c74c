#pragma once

#include "shell/editor/MainPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class AudioPluginAudioProcessor;

// The plug-in window: the main panel with the editor page, at the size
// stored in the state tree. The stored "Height" is the height of REAPER's
// floating window, the editor's height plus the window's frame.
class AudioPluginAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit AudioPluginAudioProcessorEditor(AudioPluginAudioProcessor& processor);
    ~AudioPluginAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    MainPanel& getMainPanel() { return *mainPanel; }

private:
    friend juce::AudioProcessorEditor* createPluginEditor(AudioPluginAudioProcessor&);

    void limitSize();
    void restoreStoredSize();

    AudioPluginAudioProcessor& processor;
    juce::ComponentBoundsConstrainer constrainer;
    std::unique_ptr<MainPanel> mainPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AudioPluginAudioProcessorEditor)
};

// Builds the editor for the processor: the page host joins the instance's
// update batch, and when a size is stored the editor becomes resizable within
// its limits, the stored size is restored at the next resize and REAPER's
// floating window of the plug-in takes that size.
juce::AudioProcessorEditor* createPluginEditor(AudioPluginAudioProcessor& processor);
