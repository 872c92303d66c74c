#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class Extension;

// The plug-in as the host sees it. Holds no state of its own beyond the
// owned Extension; every piece of work is handed to it.
class AudioPluginAudioProcessor : public juce::AudioProcessor, public juce::VST3ClientExtensions
{
public:
    AudioPluginAudioProcessor();
    ~AudioPluginAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    // Virtual in newer JUCE; the VST3 wrapper of older ones finds the same
    // part by casting, so this works with both.
    juce::VST3ClientExtensions* getVST3ClientExtensions();
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // The host hands over its context: binds REAPER's functions, starts the
    // Extension and joins ProcessorRegistry once all of them are bound.
    void setIHostApplication(Steinberg::FUnknown* host) override;

    Extension& getExtension() { return *extension; }
    bool hasExtension() const { return extension != nullptr; }

    // Set once every REAPER function is bound for this instance.
    bool apiBound = false;

private:
    void completeReaperBinding();

    std::unique_ptr<Extension> extension;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AudioPluginAudioProcessor)
};
