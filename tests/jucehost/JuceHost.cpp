/*
 * Drives the built VST3 plug-in through JUCE's own hosting classes, for the tests. Instances come
 * prepared from one cached scan of the bundle. The component's stream is lifted out of, or put
 * into, the XML that JUCE's hosting uses for a plug-in's state. Streams can also be put together
 * by hand, part by part, so that a test can spoil one part and restore the result.
 */
#include "JuceHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace juce_host
{
const juce::PluginDescription& description()
{
    static const juce::PluginDescription scanned = []
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        // The bundle folder, its path resolved (the build gives it with "..").
        format.findAllTypesForFile(found, juce::File(FERRULO_VST3_BUNDLE).getFullPathName());
        // The array deletes its entries when the lambda ends, so the first is copied out. An empty
        // scan gives a blank description, and the failure then shows in create().
        return found.isEmpty() ? juce::PluginDescription{} : *found.getFirst();
    }();
    return scanned;
}

std::unique_ptr<juce::AudioPluginInstance> create(double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance =
        format.createInstanceFromDescription(description(), sampleRate, blockSize, error);
    if (instance == nullptr)
    {
        // The failure is recorded without ending the test, so callers must still check for null.
        ADD_FAILURE() << "cannot create the plug-in: " << error;
        return nullptr;
    }
    instance->prepareToPlay(sampleRate, blockSize);
    return instance;
}

juce::MemoryBlock componentState(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock saved;
    instance.getStateInformation(saved);
    juce::MemoryBlock stream;
    // State without readable XML or an "IComponent" child gives an empty block.
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary(saved.getData(),
                                                                static_cast<int>(saved.getSize())))
        if (const auto* component = xml->getChildByName("IComponent"))
            stream.fromBase64Encoding(component->getAllSubText());
    return stream;
}

void restoreComponentState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& stream)
{
    juce::XmlElement state("VST3PluginState");
    // JUCE's base64 form carries the byte count in front and is not the standard one, so it must
    // pair with the fromBase64Encoding above.
    state.createNewChildElement("IComponent")->addTextElement(stream.toBase64Encoding());
    juce::MemoryBlock saved;
    juce::AudioProcessor::copyXmlToBinary(state, saved);
    instance.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
}

std::string bytes(const juce::MemoryBlock& block)
{
    return {static_cast<const char*>(block.getData()), block.getSize()};
}

bool processUnchanged(juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input)
{
    juce::AudioBuffer<float> buffer(input);
    juce::MidiBuffer midi;
    instance.processBlock(buffer, midi);
    for (int channel = 0; channel < input.getNumChannels(); ++channel)
    {
        const auto* out = buffer.getReadPointer(channel);
        if (std::memcmp(out, input.getReadPointer(channel),
                        sizeof(float) * static_cast<std::size_t>(input.getNumSamples())) != 0)
            return false;
        // Equal bytes can still be NaN in both buffers, so that is checked separately.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (std::isnan(out[i]))
                return false;
    }
    return true;
}

juce::AudioBuffer<float> noise(int samples, juce::Random& random)
{
    juce::AudioBuffer<float> buffer(2, samples);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < samples; ++i)
            buffer.setSample(channel, i, random.nextFloat() * 2.0f - 1.0f);
    return buffer;
}

juce::AudioBuffer<float> silence(int samples)
{
    juce::AudioBuffer<float> buffer(2, samples);
    // A new AudioBuffer's samples are uninitialised until cleared.
    buffer.clear();
    return buffer;
}

void runMessages(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

juce::MemoryBlock ownBlob(const juce::String& xml)
{
    const auto text = xml.toRawUTF8();
    const auto length = std::strlen(text);
    juce::MemoryOutputStream out;
    out.writeInt(0x21324356); // "VC2!"
    // Counts UTF-8 bytes without the closing zero: "<a/>" gives 4, and a blob of 8 + 4 + 1 = 13
    // bytes.
    out.writeInt(static_cast<int>(length));
    out.write(text, length);
    out.writeByte(0);
    return out.getMemoryBlock();
}

juce::MemoryBlock withTrailer(const juce::MemoryBlock& blob, const juce::MemoryBlock& privateBytes,
                              juce::uint64 declaredSize)
{
    juce::MemoryOutputStream out;
    out << blob;
    out.writeInt64(0);
    out << privateBytes;
    // Written as given, not checked against privateBytes, so a test can declare a false size.
    out.writeInt64(static_cast<juce::int64>(declaredSize));
    out << "JUCEPrivateData";
    return out.getMemoryBlock();
}

juce::MemoryBlock privateData(bool bypassed)
{
    juce::ValueTree data("JUCEPrivateData");
    data.setProperty("Bypass", bypassed, nullptr);
    juce::MemoryOutputStream out;
    data.writeToStream(out);
    return out.getMemoryBlock();
}
} // namespace juce_host
