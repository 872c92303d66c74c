#include "plugin/PluginEditor.h"

#include "plugin/PluginProcessor.h"

PluginEditor::PluginEditor(AudioPluginAudioProcessor& processor)
    : juce::AudioProcessorEditor(processor), processorRef(processor)
{
    setSize(1300, 800);
}

PluginEditor::~PluginEditor() = default;

void PluginEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}
