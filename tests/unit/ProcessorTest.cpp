/*
 * Checks what the plugin processor answers to a host and how the registry of processors orders,
 * finds and forgets them. The processor tests each build a fresh object and question it directly,
 * with no host or audio device, so they depend on nothing but its defaults. The registry test is
 * different: ProcessorRegistry is reached through static calls and is shared by the whole process,
 * so that test needs it empty at the start and leaves it empty at the end.
 */
#include "extension/instance/Extension.h"
#include "shell/processor/PluginProcessor.h"
#include "shell/processor/ProcessorRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
using Set = juce::AudioChannelSet;

juce::AudioProcessor::BusesLayout layout(std::initializer_list<Set> inputs,
                                         std::initializer_list<Set> outputs)
{
    juce::AudioProcessor::BusesLayout result;
    for (const auto& set : inputs)
        result.inputBuses.add(set);
    for (const auto& set : outputs)
        result.outputBuses.add(set);
    return result;
}
} // namespace

TEST(Processor, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    AudioPluginAudioProcessor processor;
    struct Case
    {
        const char* what;
        juce::AudioProcessor::BusesLayout layout;
        bool accepted;
    };
    // The input and output must both be mono or both be stereo, so equal sets are not enough: 5.1,
    // quad and LCR match themselves and are still refused. A missing or disabled main bus is
    // refused too. The last row adds a mono second input and is accepted, so that extra bus does
    // not spoil a matching main pair.
    const Case cases[] = {
        {"mono/mono", layout({Set::mono()}, {Set::mono()}), true},
        {"stereo/stereo", layout({Set::stereo()}, {Set::stereo()}), true},
        {"mono/stereo", layout({Set::mono()}, {Set::stereo()}), false},
        {"stereo/mono", layout({Set::stereo()}, {Set::mono()}), false},
        {"no output bus", layout({Set::stereo()}, {}), false},
        {"no buses", layout({}, {}), false},
        {"no input bus", layout({}, {Set::stereo()}), false},
        {"disabled input", layout({Set::disabled()}, {Set::stereo()}), false},
        {"5.1/5.1", layout({Set::create5point1()}, {Set::create5point1()}), false},
        {"quad/quad", layout({Set::quadraphonic()}, {Set::quadraphonic()}), false},
        {"LCR/LCR", layout({Set::createLCR()}, {Set::createLCR()}), false},
        {"stereo plus side chain", layout({Set::stereo(), Set::mono()}, {Set::stereo()}), true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(processor.isBusesLayoutSupported(c.layout), c.accepted) << c.what;
    }
}

TEST(Processor, DeclaresStereoBusesAndFixedAnswers)
{
    AudioPluginAudioProcessor processor;
    // The counts are asserted because the lines below dereference bus 0 of each direction, which
    // would be a null pointer if that bus did not exist.
    ASSERT_EQ(processor.getBusCount(true), 1);
    ASSERT_EQ(processor.getBusCount(false), 1);
    EXPECT_EQ(processor.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(processor.getChannelLayoutOfBus(true, 0), Set::stereo());
    EXPECT_EQ(processor.getChannelLayoutOfBus(false, 0), Set::stereo());
    EXPECT_TRUE(processor.getBus(true, 0)->isEnabled());

    EXPECT_EQ(processor.getName(), "Ferrulo");
    EXPECT_TRUE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_TRUE(processor.hasEditor());
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE(processor.getParameters().isEmpty());
    // The processor serves as its own VST3 extension object. The cast converts its address to that
    // base class, so both sides compare as the same pointer type.
    EXPECT_EQ(processor.getVST3ClientExtensions(),
              static_cast<juce::VST3ClientExtensions*>(&processor));
    EXPECT_FALSE(processor.apiBound);
}

TEST(Processor, HasOneUnnamedProgramThatNeverChanges)
{
    AudioPluginAudioProcessor processor;
    EXPECT_EQ(processor.getNumPrograms(), 1);
    // Only 0 is a real program index. The others, negative or too large, must be ignored by both
    // setters, and even renaming program 0 leaves its name empty.
    for (int index : {-1, 0, 1, 7, 1000})
    {
        processor.setCurrentProgram(index);
        processor.changeProgramName(index, "renamed");
        EXPECT_EQ(processor.getCurrentProgram(), 0) << index;
        EXPECT_EQ(processor.getProgramName(index), "") << index;
    }
}

TEST(Processor, PassesAudioThroughUnchanged)
{
    AudioPluginAudioProcessor processor;
    processor.prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    // The second channel runs 100 samples ahead of the first, so swapping the channels or copying
    // one over the other would show up as a difference.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            buffer.setSample(ch, i, std::sin(0.01f * (float)(i + 100 * ch)));
    // processBlock works in place, so the reference copy has to be taken before the call.
    juce::AudioBuffer<float> expected(buffer);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(buffer.getSample(ch, i), expected.getSample(ch, i));
}

TEST(ProcessorRegistry, KeepsAddressOrderAndFindsTheFirstOfAProject)
{
    // A processor left registered by an earlier test would upset the order and lookups below, so
    // the test stops here if there is one.
    ASSERT_TRUE(ProcessorRegistry::isEmpty());
    std::vector<std::unique_ptr<AudioPluginAudioProcessor>> owned;
    for (int i = 0; i < 4; ++i)
        owned.push_back(std::make_unique<AudioPluginAudioProcessor>());

    // Heap addresses need not follow the order of creation, so the expected order comes from
    // sorting the pointers and not from the order in owned.
    std::vector<AudioPluginAudioProcessor*> byAddress;
    for (auto& p : owned)
        byAddress.push_back(p.get());
    std::sort(byAddress.begin(), byAddress.end());

    // These project pointers are bare numbers that point at no object. They serve only as keys to
    // compare and must not be dereferenced.
    auto* projectA = reinterpret_cast<ReaProject*>(0x1000);
    auto* projectB = reinterpret_cast<ReaProject*>(0x2000);
    // Insert out of order and twice; the registry orders by address without duplicates.
    for (int i : {3, 1, 0, 2, 1})
        ProcessorRegistry::insert(byAddress[(size_t)i]);
    // The projects are set after insertion, so a lookup has to read each processor's current
    // project. By address they run B, A, B, A, which makes index 0 the first of B and index 1 the
    // first of A.
    byAddress[0]->getExtension().project = projectB;
    byAddress[1]->getExtension().project = projectA;
    byAddress[2]->getExtension().project = projectB;
    byAddress[3]->getExtension().project = projectA;

    const auto& set = ProcessorRegistry::processors();
    EXPECT_EQ(std::vector<AudioPluginAudioProcessor*>(set.begin(), set.end()), byAddress);
    EXPECT_EQ(ProcessorRegistry::findForProject(projectA), byAddress[1]);
    EXPECT_EQ(ProcessorRegistry::findForProject(projectB), byAddress[0]);
    EXPECT_EQ(ProcessorRegistry::findForProject(reinterpret_cast<ReaProject*>(0x3000)), nullptr);

    // An unregistered processor of the project is never found.
    ProcessorRegistry::erase(byAddress[1]);
    // Erasing a processor that is no longer registered has no effect; the remaining processor of
    // project A, index 3, is then found.
    ProcessorRegistry::erase(byAddress[1]);
    EXPECT_EQ(ProcessorRegistry::findForProject(projectA), byAddress[3]);

    // Destruction removes a processor from the registry.
    owned.clear();
    EXPECT_TRUE(ProcessorRegistry::isEmpty());
}
