#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class AudioPluginAudioProcessor;

// The plug-in window. It hosts the editor page.
class PluginEditor : public juce::AudioProcessorEditor
{
public:
    explicit PluginEditor(AudioPluginAudioProcessor& processor);
    ~PluginEditor() override;

    void paint(juce::Graphics& g) override;

private:
    AudioPluginAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginEditor)
};
