// Runs the state-restore fuzz target over mutated blobs, for machines and
// compilers without libFuzzer: seeds (a full state, deep nesting, a document
// type, a foreign root) mutated by bit flips, byte changes, cuts, repeats and
// lying length fields, from a fixed random seed so that a failure repeats.
//
// Usage: ferrulo_state_fuzz_loop [iterations] [seed]
//        ferrulo_state_fuzz_loop --write-seeds <folder>   (a corpus for libFuzzer)

#include "ByteMutator.h"
#include "StateFuzzTarget.h"

#include "support/StateBlobBytes.h"
#include "foundation/state/StateBlob.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{
Bytes fullStateSeed()
{
    juce::ValueTree root{"Ferrulo"};
    root.setProperty("Width", 1300, nullptr);
    root.setProperty("theme", "cyberpunk", nullptr);
    root.setProperty("Data", juce::MemoryBlock("\x01\x02\x03", 3), nullptr);
    juce::ValueTree macros{"Macros"};
    for (int i = 0; i < 3; ++i)
    {
        juce::ValueTree macro{"Macro" + juce::String(i + 1)};
        macro.setProperty("id", "macro-" + juce::String(i), nullptr);
        macro.setProperty("Value", 0.1 * i, nullptr);
        macro.setProperty("Text", "a <b> & \"c\"\r\n", nullptr);
        macro.appendChild(juce::ValueTree{"Param1"}.setProperty("ModDepth", -0.5, nullptr),
                          nullptr);
        macros.appendChild(macro, nullptr);
    }
    root.appendChild(juce::ValueTree{"Params"}, nullptr);
    root.appendChild(macros, nullptr);
    juce::ValueTree slots{"Slots"};
    slots.appendChild(juce::ValueTree{"Slot1"}, nullptr);
    root.appendChild(slots, nullptr);

    juce::MemoryBlock block;
    state_blob::write(root, block);
    const auto* data = static_cast<const std::uint8_t*>(block.getData());
    return {data, data + block.getSize()};
}

std::vector<Bytes> seeds()
{
    return {
        fullStateSeed(),
        state_blob_bytes::make(state_blob_bytes::nestedDocument(300)),
        state_blob_bytes::make("<!DOCTYPE Ferrulo [<!ENTITY a \"&a;&a;\">]><Ferrulo t=\"&a;\"/>"),
        state_blob_bytes::make(
            "<Ferrulo a=\"&#1;&#xD800;&#x110000;&#0;x\"><![CDATA[<x>]]><!--c--></Ferrulo>"),
        state_blob_bytes::make("<Other><Macros/></Other>"),
        // Raw bytes of none, restored again over themselves.
        state_blob_bytes::make(
            "<Ferrulo base64:Data=\"0.\"><Macros base64:Data=\"0.\"/></Ferrulo>"),
    };
}

} // namespace

// One file per seed blob, for libFuzzer's corpus.
int writeSeeds(const char* folderPath)
{
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(folderPath);
    if (!folder.createDirectory())
        return 1;
    int index = 0;
    for (const auto& blob : seeds())
        if (!folder.getChildFile("seed-" + juce::String(++index))
                 .replaceWithData(blob.data(), blob.size()))
            return 1;
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--write-seeds")
        return writeSeeds(argv[2]);
    const long iterations = argc > 1 ? std::atol(argv[1]) : 200000;
    const auto pool = seeds();
    for (const auto& blob : pool)
        LLVMFuzzerTestOneInput(blob.data(), blob.size());

    for (const auto seed : fuzzSeeds(argc > 2 ? argv[2] : nullptr, 20240611u))
    {
        announceSeed("state restore fuzz loop",
                     std::string(argv[0]) + " " + std::to_string(iterations), seed);
        Mutator mutator(seed, state_blob_bytes::putLength);
        for (long i = 0; i < iterations; ++i)
        {
            const auto& base = pool[static_cast<std::size_t>(i) % pool.size()];
            const auto blob = mutator.mutate(base, pool);
            LLVMFuzzerTestOneInput(blob.data(), blob.size());
        }
        std::printf("state restore fuzz loop: %ld mutated blobs (%zu accepted so far), seed %u, "
                    "no failure\n",
                    iterations, acceptedStateFuzzInputs(), seed);
    }
    return 0;
}
