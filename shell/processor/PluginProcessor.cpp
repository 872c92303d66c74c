/*
 * Adapts the host's calls to the owned Extension, which supplies the saved state, the modulation
 * engine and the data behind the editor. Each audio block first records the host's transport and
 * then evaluates modulation, while the input samples pass through. The processor enters the
 * registry only after binding to REAPER, and leaves it before its Extension is destroyed.
 */
#include "shell/processor/PluginProcessor.h"

#include "extension/instance/Extension.h"
#include "modulation/realtime/AudioBlockEvaluation.h"
#include "modulation/realtime/HostTransport.h"
#include "shell/editor/PluginEditor.h"
#include "shell/state/PluginState.h"
#include "shell/processor/InstanceParts.h"
#include "shell/processor/ProcessorRegistry.h"
#include "foundation/host/ReaperApi.h"
#include "shell/host/ReaperHooks.h"

// The comma expression makes provideInstanceParts() run before the Extension is constructed.
AudioPluginAudioProcessor::AudioPluginAudioProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      extension((provideInstanceParts(), std::make_unique<Extension>()))
{
}

AudioPluginAudioProcessor::~AudioPluginAudioProcessor()
{
    // Leaving first keeps lookups from finding a processor that is being torn down, and lets the
    // emptiness test below ignore this one. Erasing a processor that never registered has no
    // effect.
    ProcessorRegistry::erase(this);
    // The last registered processor to go takes the process-wide hooks with it.
    if (ReaperApi::plugin_register && ProcessorRegistry::isEmpty())
        unregisterReaperHooks();
    // reset() clears the pointer before deleting, so hasExtension() is already false while the
    // Extension's destructor runs.
    extension.reset();
}

const juce::String AudioPluginAudioProcessor::getName() const
{
    return "Ferrulo";
}

void AudioPluginAudioProcessor::prepareToPlay(double, int) {}

void AudioPluginAudioProcessor::releaseResources() {}

// Audio thread: no allocation, no lock of ours, no I/O, no string work.
void AudioPluginAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    // Audio passes through unchanged (the buffer is processed in place);
    // outputs without an input are silenced.
    const int outputs = juce::jmin(getTotalNumOutputChannels(), buffer.getNumChannels());
    // With one input and two outputs only channel 1 is cleared; with two of each, none. The jmin
    // above keeps the index within the buffer.
    for (int channel = getTotalNumInputChannels(); channel < outputs; ++channel)
        buffer.clear(channel, 0, buffer.getNumSamples());

    // Stored before the evaluation so that this block is evaluated with its own transport data.
    storeHostTransport(extension->modulationEngine, getSampleRate(), getPlayHead());
    evaluateAudioBlock(extension->modulationEngine, extension->paramLinkManager,
                       buffer.getNumSamples());
}

double AudioPluginAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool AudioPluginAudioProcessor::acceptsMidi() const
{
    return true;
}

bool AudioPluginAudioProcessor::producesMidi() const
{
    return false;
}

juce::AudioProcessorEditor* AudioPluginAudioProcessor::createEditor()
{
    return createPluginEditor(*this);
}

bool AudioPluginAudioProcessor::hasEditor() const
{
    return true;
}

int AudioPluginAudioProcessor::getNumPrograms()
{
    // Some hosts cope badly with zero programs, so one unnamed program is reported.
    return 1;
}

int AudioPluginAudioProcessor::getCurrentProgram()
{
    return 0;
}

void AudioPluginAudioProcessor::setCurrentProgram(int) {}

const juce::String AudioPluginAudioProcessor::getProgramName(int)
{
    return {};
}

void AudioPluginAudioProcessor::changeProgramName(int, const juce::String&) {}

void AudioPluginAudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    saveExtensionState(*extension, destData);
}

void AudioPluginAudioProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    restoreExtensionState(*extension, data, sizeInBytes);
}

juce::VST3ClientExtensions* AudioPluginAudioProcessor::getVST3ClientExtensions()
{
    // Through this pointer the VST3 wrapper reaches setIHostApplication, where binding to REAPER
    // starts.
    return this;
}

bool AudioPluginAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    // A missing bus counts as disabled, so a layout without an output fails the mono-or-stereo
    // test, and one without an input fails the final match.
    const auto mainOutput = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled()
                                                          : layouts.outputBuses.getReference(0);
    const auto mainInput = layouts.inputBuses.isEmpty() ? juce::AudioChannelSet::disabled()
                                                        : layouts.inputBuses.getReference(0);

    if (mainOutput != juce::AudioChannelSet::mono() &&
        mainOutput != juce::AudioChannelSet::stereo())
        return false;

    // Mono to mono and stereo to stereo pass; mono to stereo is refused.
    return mainInput == mainOutput;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new AudioPluginAudioProcessor();
}
