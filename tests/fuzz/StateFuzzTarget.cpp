/*
 * Feeds one blob to a single long-lived processor and judges the restore by the states saved
 * before and after it. The stateReloaded flag, cleared before each restore, tells a refusal from
 * an acceptance, and each outcome has its own checks. Since the processor is shared, an input
 * starts from whatever the inputs before it left, so a failure can depend on them.
 */
#include "StateFuzzTarget.h"

#include "extension/instance/Extension.h"
#include "foundation/shared/Identifiers.h"
#include "shell/processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace
{
juce::MemoryBlock savedState(AudioPluginAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

void fail(const char* what)
{
    std::fprintf(stderr, "state restore fuzz: %s\n", what);
    std::abort();
}

std::size_t accepted = 0;

// Made once and never destroyed: the fuzzer leaves through exit(), when
// JUCE's own statics may already be gone.
AudioPluginAudioProcessor& processorUnderTest()
{
    static auto* const juceRunning = new juce::ScopedJuceInitialiser_GUI;
    static auto* const processor = new AudioPluginAudioProcessor;
    juce::ignoreUnused(juceRunning);
    return *processor;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Blobs over 1 MiB are skipped, which also keeps the cast of the size to int in range.
    if (size > 1u << 20)
        return 0;
    auto& processor = processorUnderTest();
    auto& extension = processor.getExtension();
    extension.stateReloaded = false;
    const auto before = savedState(processor);

    processor.setStateInformation(data, static_cast<int>(size));

    const auto after = savedState(processor);
    if (!extension.stateReloaded.load())
    {
        if (after != before)
            fail("a refused blob changed the state");
        return 0;
    }
    ++accepted;
    if (extension.rootTree.getType() != IDs::Ferrulo)
        fail("the root lost its type");
    // Restores the state just saved, not the input, as an accepted input may be written back in
    // another form.
    processor.setStateInformation(after.getData(), static_cast<int>(after.getSize()));
    if (savedState(processor) != after)
        fail("an accepted state does not read back the same");
    return 0;
}

std::size_t acceptedStateFuzzInputs()
{
    return accepted;
}
