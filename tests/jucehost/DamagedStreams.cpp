// Damaged component-state streams through JUCE's VST3 hosting. A saved
// stream is the plug-in's blob followed by the framework wrapper's trailer
// (8 zero bytes, the private data, its 8-byte size and "JUCEPrivateData");
// REAPER hands back whatever its project file holds, so any of it may be
// damaged. A damaged trailer must leave the state restored from the
// plug-in's own blob; a damaged blob must be refused as a whole, the
// instance keeping its state; nothing may be read outside the stream.

#include "DamagedStreams.h"
#include "JuceHost.h"

#include "ByteMutator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>

namespace
{
using juce_host::ownBlob;
using juce_host::privateData;
using juce_host::withTrailer;

const juce::String richDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
    "<Ferrulo Width=\"1300\" Height=\"747\" theme=\"cyberpunk\">\r\n"
    "  <Params/>\r\n"
    "  <Macros>\r\n"
    "    <Macro1 id=\"macro-1\" Value=\"0.25\" Text=\"Cutoff &amp; &lt;Q&gt;\"/>\r\n"
    "    <Macro2 id=\"macro-2\" Value=\"0.75\" Text=\"Pan\"/>\r\n"
    "  </Macros>\r\n"
    "  <Comments/>\r\n"
    "  <Slots/>\r\n"
    "</Ferrulo>\r\n";

const juce::String otherDocument = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                   "<Ferrulo Width=\"900\" theme=\"dark\">\r\n"
                                   "  <Macros>\r\n"
                                   "    <Macro1 id=\"macro-9\" Value=\"0.5\" Text=\"Other\"/>\r\n"
                                   "  </Macros>\r\n"
                                   "</Ferrulo>\r\n";

// The stream the plug-in saves after restoring `document`.
juce::MemoryBlock savedAfterRestoring(const juce::String& document)
{
    auto instance = juce_host::create();
    if (instance == nullptr)
        return {};
    juce_host::restoreComponentState(*instance, withTrailer(ownBlob(document), privateData(false),
                                                            privateData(false).getSize()));
    return juce_host::componentState(*instance);
}

juce::MemoryBlock blobOf(const juce::MemoryBlock& stream)
{
    // The blob's own length field says where it ends: 8 header bytes, the
    // text, a zero.
    const auto length =
        juce::ByteOrder::littleEndianInt(static_cast<const char*>(stream.getData()) + 4);
    return {stream.getData(), 8 + static_cast<std::size_t>(length) + 1};
}

enum class Outcome
{
    restoredFromOwnBlob,
    refused,
};

struct DamagedStreamCase
{
    const char* name;
    Outcome outcome;
    // The damaged stream, from the plug-in's own blob (of the rich document).
    juce::MemoryBlock (*make)(const juce::MemoryBlock& blob);
};

juce::MemoryBlock lyingSize(const juce::MemoryBlock& blob, juce::uint64 size)
{
    return withTrailer(blob, privateData(false), size);
}

// A trailer whose private data (a tree "JUCEPrivateData" in the framework's
// stream form) claims `properties` properties and, when it claims none,
// `children` children, with nothing after the counts.
juce::MemoryBlock lyingCounts(const juce::MemoryBlock& blob, int properties, int children)
{
    juce::MemoryOutputStream data;
    data << "JUCEPrivateData";
    data.writeByte(0);
    data.writeCompressedInt(properties);
    if (properties == 0)
        data.writeCompressedInt(children);
    return withTrailer(blob, data.getMemoryBlock(), data.getDataSize());
}

const DamagedStreamCase damagedStreamCases[] = {
    {"the trailer intact", Outcome::restoredFromOwnBlob,
     [](const juce::MemoryBlock& blob) { return lyingSize(blob, privateData(false).getSize()); }},
    {"a size with its high bytes damaged (0x3c00000000b1001d)", Outcome::restoredFromOwnBlob,
     [](const juce::MemoryBlock& blob) { return lyingSize(blob, 0x3c00000000b1001dull); }},
    {"a size of all ones", Outcome::restoredFromOwnBlob,
     [](const juce::MemoryBlock& blob) { return lyingSize(blob, ~0ull); }},
    {"a size one byte larger than fits", Outcome::restoredFromOwnBlob,
     [](const juce::MemoryBlock& blob)
     { return lyingSize(blob, blob.getSize() + privateData(false).getSize() + 1); }},
    {"a size smaller than the private data", Outcome::restoredFromOwnBlob,
     [](const juce::MemoryBlock& blob) { return lyingSize(blob, 5); }},
    {"private data whose property count lies", Outcome::restoredFromOwnBlob,
     [](const juce::MemoryBlock& blob) { return lyingCounts(blob, 0x7fffffff, 0); }},
    {"private data whose child count lies", Outcome::restoredFromOwnBlob,
     [](const juce::MemoryBlock& blob) { return lyingCounts(blob, 0, 0x7fffffff); }},
    {"the identifier's last byte damaged", Outcome::restoredFromOwnBlob,
     [](const juce::MemoryBlock& blob)
     {
         auto stream = lyingSize(blob, privateData(false).getSize());
         stream[stream.getSize() - 1] = '\xf4';
         return stream;
     }},
    {"the blob's magic damaged, the trailer intact", Outcome::refused,
     [](const juce::MemoryBlock& blob)
     {
         auto stream = lyingSize(blob, privateData(false).getSize());
         stream[0] = 'X';
         return stream;
     }},
    {"the trailer alone", Outcome::refused,
     [](const juce::MemoryBlock&)
     { return withTrailer({}, privateData(false), privateData(false).getSize()); }},
    {"the identifier and a size, nothing before them", Outcome::refused,
     [](const juce::MemoryBlock&)
     {
         juce::MemoryOutputStream out;
         out.writeInt64(0x7fffffff);
         out << "JUCEPrivateData";
         return out.getMemoryBlock();
     }},
};

// What the plug-in saves after restoring a stream, the instance having held
// `before`.
juce::MemoryBlock restoredThenSaved(const juce::MemoryBlock& before,
                                    const juce::MemoryBlock& stream)
{
    auto instance = juce_host::create();
    if (instance == nullptr)
        return {};
    juce_host::restoreComponentState(*instance, before);
    juce_host::restoreComponentState(*instance, stream);
    juce::Random random(7);
    EXPECT_TRUE(juce_host::processUnchanged(*instance, juce_host::noise(512, random)));
    return juce_host::componentState(*instance);
}

TEST(JuceHostDamagedStreams, ADamagedTrailerRestoresTheOwnBlobADamagedBlobIsRefused)
{
    const auto rich = savedAfterRestoring(richDocument);
    const auto other = savedAfterRestoring(otherDocument);
    ASSERT_GT(rich.getSize(), 60u);
    ASSERT_NE(rich, other);
    const auto blob = blobOf(rich);
    // What an intact stream of the rich state leaves in an instance that held
    // the other (the properties keep the order they had there).
    const auto restored = restoredThenSaved(other, rich);
    ASSERT_NE(restored, other);
    for (const auto& c : damagedStreamCases)
    {
        SCOPED_TRACE(c.name);
        const auto saved = restoredThenSaved(other, c.make(blob));
        EXPECT_EQ(juce_host::bytes(saved),
                  juce_host::bytes(c.outcome == Outcome::restoredFromOwnBlob ? restored : other));
    }
}

TEST(JuceHostDamagedStreams, TheBypassStateStillComesBackFromAnIntactTrailer)
{
    auto instance = juce_host::create();
    ASSERT_NE(instance, nullptr);
    auto* bypass = instance->getBypassParameter();
    ASSERT_NE(bypass, nullptr);
    const auto blob = blobOf(savedAfterRestoring(richDocument));
    juce_host::restoreComponentState(
        *instance, withTrailer(blob, privateData(true), privateData(true).getSize()));
    EXPECT_GE(bypass->getValue(), 0.5f);
    // A damaged size leaves the bypass state as it was.
    juce_host::restoreComponentState(*instance, withTrailer(blob, privateData(false), ~0ull));
    EXPECT_GE(bypass->getValue(), 0.5f);
    juce_host::restoreComponentState(
        *instance, withTrailer(blob, privateData(false), privateData(false).getSize()));
    EXPECT_LT(bypass->getValue(), 0.5f);
}

Bytes bytesOf(const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const std::uint8_t*>(block.getData());
    return {data, data + block.getSize()};
}

// Lying lengths for the mutator: the blob's text length, or the trailer's
// size with its high half whole or damaged.
std::function<void(Bytes&, std::uint32_t)> lengthWriter(unsigned seed)
{
    auto random = std::make_shared<std::mt19937>(seed);
    return [random](Bytes& stream, std::uint32_t length)
    {
        static const std::uint32_t highHalves[] = {0, 1, 0x3c000000u, 0xffffffffu};
        if ((*random)() % 2 == 0)
        {
            for (std::size_t i = 0; i < 4; ++i)
                stream[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
            return;
        }
        const std::size_t trailerName = 15;
        if (stream.size() < trailerName + 8)
            return;
        const std::uint64_t size = (std::uint64_t{highHalves[(*random)() % 4]} << 32) | length;
        const auto at = stream.size() - trailerName - 8;
        for (std::size_t i = 0; i < 8; ++i)
            stream[at + i] = static_cast<std::uint8_t>(size >> (8 * i));
    };
}
} // namespace

namespace juce_host
{
int runDamagedStreams(long count, unsigned seed)
{
    auto instance = create();
    if (instance == nullptr)
        return 1;
    const auto rich = savedAfterRestoring(richDocument);
    auto* bypass = instance->getBypassParameter();
    if (bypass != nullptr)
        bypass->setValueNotifyingHost(1.0f);
    restoreComponentState(*instance, savedAfterRestoring(otherDocument));
    const auto otherBypassed = componentState(*instance);
    if (bypass != nullptr)
        bypass->setValueNotifyingHost(0.0f);
    const std::vector<Bytes> pool{bytesOf(componentState(*create())), bytesOf(rich),
                                  bytesOf(otherBypassed)};

    Mutator mutator(seed, lengthWriter(seed));
    juce::Random random(seed);
    double slowest = 0.0;
    long failures = 0;
    for (long i = 0; i < count; ++i)
    {
        const auto stream = mutator.mutate(pool[static_cast<std::size_t>(i) % pool.size()], pool);
        const auto started = std::chrono::steady_clock::now();
        restoreComponentState(*instance, juce::MemoryBlock(stream.data(), stream.size()));
        slowest = std::max(slowest, std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now() - started)
                                        .count());
        if (i % 500 == 0)
        {
            if (!processUnchanged(*instance, noise(1 + random.nextInt(512), random)))
                ++failures;
            runMessages(1);
        }
    }
    // A sound state restores afterwards: the rich one, saved and restored
    // again unchanged (its properties keep the order the instance had).
    restoreComponentState(*instance, rich);
    const auto restored = componentState(*instance);
    restoreComponentState(*instance, restored);
    const bool recovered = componentState(*instance) == restored &&
                           bytes(restored).find("macro-2") != std::string::npos &&
                           processUnchanged(*instance, noise(512, random));
    std::printf("damaged component-state streams through JUCE's VST3 hosting: %ld, seed %u, "
                "slowest restore %.2f ms, %ld blocks changed, %s\n",
                count, seed, slowest, failures,
                recovered ? "a sound state restored afterwards"
                          : "NO sound state restored afterwards");
    return failures == 0 && recovered ? 0 : 1;
}
} // namespace juce_host
