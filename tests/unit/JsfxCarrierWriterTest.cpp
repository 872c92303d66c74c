#include "modulation/carriers/JsfxCarrierScripts.h"
#include "modulation/carriers/JsfxCarrierWriter.h"
#include "foundation/shared/Identifiers.h"

#include <gtest/gtest.h>

namespace
{

struct CarrierFolder : ::testing::Test
{
    juce::TemporaryFile resource;
    // Neither the resource folder nor anything below it exists yet.
    juce::File folder = resource.getFile().getChildFile("Effects/Quorvel/Demo_a8018d03");

    static juce::ValueTree macro(const juce::String& id, const juce::String& text)
    {
        juce::ValueTree node("Macro1");
        node.setProperty(IDs::id, id, nullptr);
        node.setProperty(IDs::Text, text, nullptr);
        return node;
    }

    static juce::MemoryBlock bytesOf(const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData(block);
        return block;
    }

    void TearDown() override { resource.getFile().deleteRecursively(); }
};
} // namespace

TEST_F(CarrierFolder, WritesTheScriptWithMissingFolders)
{
    const auto node = macro("macro-1", "Macro 1");
    const auto file = writeCarrierScriptIfMissing(folder, node);

    EXPECT_EQ(file, folder.getChildFile("macro-1.jsfx"));
    ASSERT_TRUE(file.existsAsFile());
    const auto script = buildCarrierScript(node);
    EXPECT_EQ(bytesOf(file), juce::MemoryBlock(script.toRawUTF8(), script.getNumBytesAsUTF8()));
    // Only the script: the temporary file it was written through is gone.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F(CarrierFolder, AnExistingScriptIsNeverRewritten)
{
    auto node = macro("macro-1", "Macro 1");
    const auto file = writeCarrierScriptIfMissing(folder, node);
    const auto first = bytesOf(file);

    node.setProperty(IDs::Text, "Renamed", nullptr);
    node.setProperty(IDs::Value, 0.75, nullptr);
    EXPECT_EQ(writeCarrierScriptIfMissing(folder, node), file);
    EXPECT_EQ(bytesOf(file), first);

    // Also a file written for another template stays as it is.
    juce::ValueTree lfo("LFO1");
    lfo.setProperty(IDs::id, "macro-1", nullptr);
    writeCarrierScriptIfMissing(folder, lfo);
    EXPECT_EQ(bytesOf(file), first);

    // A second id gets its own file next to it.
    const auto other = writeCarrierScriptIfMissing(folder, macro("macro-2", "Macro 2"));
    EXPECT_TRUE(other.existsAsFile());
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles, "*.jsfx"), 2);
}

TEST_F(CarrierFolder, UnusableIdsOrFolderTouchNothing)
{
    for (const char* id : {"", "../../escape", "..\\escape", "a/b"})
    {
        EXPECT_EQ(writeCarrierScriptIfMissing(folder, macro(id, "x")), juce::File()) << id;
        EXPECT_FALSE(resource.getFile().exists()) << id;
    }
    EXPECT_EQ(writeCarrierScriptIfMissing(juce::File(), macro("macro-1", "x")), juce::File());
}

TEST_F(CarrierFolder, AFolderThatCannotBeCreatedLeavesNoFile)
{
    // A plain file sits where a folder above the carrier folder should be.
    ASSERT_TRUE(resource.getFile().getChildFile("Effects").create().wasOk());
    const auto file = writeCarrierScriptIfMissing(folder, macro("macro-1", "x"));
    EXPECT_EQ(file, folder.getChildFile("macro-1.jsfx"));
    EXPECT_FALSE(file.exists());
}
