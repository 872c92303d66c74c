#pragma once

// The plug-in as a JUCE-based host sees it: the bundle scanned and
// instantiated through juce::VST3PluginFormat, audio run through the
// instance's processBlock, and its component state read and written as
// the framework's host stores it (the stream in base64 inside the XML
// "VST3PluginState", under "IComponent"). Message thread only, except
// processing.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>

namespace juce_host
{
// The bundle's one plug-in, scanned once per process.
const juce::PluginDescription& description();

// A new instance, prepared for `sampleRate` and `blockSize`; null (with a
// test failure) when the format cannot create one.
std::unique_ptr<juce::AudioPluginInstance> create(double sampleRate = 48000.0, int blockSize = 512);

// The component's state stream as the host saved it, and a restore from a
// raw stream (wrapped as the host wraps what it saved).
juce::MemoryBlock componentState(juce::AudioPluginInstance& instance);
void restoreComponentState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& stream);

// A stream's bytes as a string, for comparisons whose failures show them.
std::string bytes(const juce::MemoryBlock& block);

// One block of `samples` samples (2 channels) of `input` through the
// instance; true when the output is the input, bit for bit, with no NaN.
bool processUnchanged(juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input);

// Noise from a fixed seed, or silence, of `samples` samples on 2 channels.
juce::AudioBuffer<float> noise(int samples, juce::Random& random);
juce::AudioBuffer<float> silence(int samples);

// Turns of the message loop for `milliseconds`.
void runMessages(int milliseconds);

// The plug-in's own state, the framework's XML-in-memory form, for a
// document given as text: "VC2!", the text's length, the text and a zero.
juce::MemoryBlock ownBlob(const juce::String& xml);

// The trailer the framework's VST3 wrapper appends to the plug-in's state:
// 8 zero bytes, the private data, its size (8 bytes, little-endian) and
// "JUCEPrivateData".
juce::MemoryBlock withTrailer(const juce::MemoryBlock& blob, const juce::MemoryBlock& privateData,
                              juce::uint64 declaredSize);
juce::MemoryBlock privateData(bool bypassed);
} // namespace juce_host
