// Entries of the library's folders that are not regular files, or are far
// larger than any file the plug-in writes: a FIFO (which a reader would wait
// on for good), a link to /dev/zero (which a reader would read until memory
// ran out), a sparse file over the size limit. Every reader skips them as it
// skips a file that does not parse, and leaves them where they are; the
// regular files beside them are read as ever.

#include "ThemeFixture.h"

#include "editing/library/lfopresets/LfoPresetFiles.h"
#include "editing/library/patches/PatchFiles.h"
#include "foundation/files/ReadFile.h"
#include "support/WatchedFifo.h"

#include <memory>
#include <vector>

using namespace theme_fixture;

namespace
{
// Makes the irregular entries, named `stem` + n + `extension`, in `folder`,
// and keeps the FIFO watched while the object lives.
struct IrregularEntries
{
    IrregularEntries(const juce::File& folder, const juce::String& stem,
                     const juce::String& extension)
    {
        EXPECT_TRUE(folder.createDirectory());
        fifo = std::make_unique<test_support::WatchedFifo>(
            folder.getChildFile(stem + "1" + extension));
        EXPECT_TRUE(fifo->wasMade());
        EXPECT_TRUE(juce::File("/dev/zero")
                        .createSymbolicLink(folder.getChildFile(stem + "2" + extension), false));
        juce::FileOutputStream big(folder.getChildFile(stem + "3" + extension));
        EXPECT_TRUE(big.openedOk() && big.setPosition(largestReadableFileBytes) &&
                    big.writeByte('}'));
        names = {stem + "1" + extension, stem + "2" + extension, stem + "3" + extension};
    }

    std::unique_ptr<test_support::WatchedFifo> fifo;
    juce::StringArray names;
};

juce::StringArray namesIn(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false))
        names.add(file.getFileName());
    names.sort(false);
    return names;
}

juce::StringArray with(juce::StringArray names, const juce::String& name)
{
    names.add(name);
    names.sort(false);
    return names;
}
} // namespace

TEST_F(ThemeFolderTest, ThemesThatAreNotRegularFilesAreSkippedAndKept)
{
    const IrregularEntries entries(themes, "odd", ".json");
    writeFile("mine.json", R"({"id": "mine"})");

    ThemeEditor editor(themes);
    EXPECT_EQ(editor.themes.size(), 1u);
    EXPECT_EQ(oneLine(themesSeenByPage(editor.themesLoadedScript())), R"([{"id":"mine"}])");
    EXPECT_TRUE(editor.writeThemeFile(record(R"({"id": "mine", "label": "Mine"})")));
    EXPECT_EQ(namesIn(themes), with(entries.names, "mine.json"));
    EXPECT_FALSE(entries.fifo->waitedOn()) << "a reader waited on the FIFO";
}

TEST_F(ThemeFolderTest, PatchesThatAreNotRegularFilesAreSkippedAndKept)
{
    const auto folder = patchFilesFolderIn(presets);
    const IrregularEntries entries(folder, "Odd ", ".frpatch");
    ASSERT_TRUE(savePatchFile(presets, record(R"({"id": "p-mine", "name": "Mine"})")));

    EXPECT_EQ(oneLine(juce::JSON::parse(listPatchFiles(presets))),
              R"([{"id":"p-mine","name":"Mine"}])");
    EXPECT_EQ(findPatchRecord(presets, "p-mine")["name"].toString(), "Mine");
    EXPECT_TRUE(findPatchRecord(presets, "p-other").isVoid());
    EXPECT_FALSE(deletePatchFile(presets, "p-other"));
    EXPECT_TRUE(savePatchFile(presets, record(R"({"id": "p-mine", "name": "Mine again"})")));
    EXPECT_EQ(namesIn(folder), with(entries.names, "Mine.frpatch"));
    EXPECT_FALSE(entries.fifo->waitedOn()) << "a reader waited on the FIFO";
}

TEST_F(ThemeFolderTest, PresetsThatAreNotRegularFilesAreSkippedAndKept)
{
    const auto folder = lfo_presets::kindFolder(presets, false);
    const IrregularEntries entries(folder, "LFO", ".frul");
    ASSERT_TRUE(
        folder.getChildFile("LFO4.frul")
            .replaceWithText("<Props><Anchor0 x=\"0.5\" y=\"0.5\" tension=\"0\"/></Props>"));

    const auto bank = lfo_presets::bank(folder);
    for (int slot = 0; slot < lfo_presets::bankSize; ++slot)
        EXPECT_EQ(bank[slot].isVoid(), slot != 4) << slot;
    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_FALSE(
            lfo_presets::readPreset(folder.getChildFile(entries.names[slot - 1])).isValid())
            << slot;
    EXPECT_EQ(namesIn(folder), with(entries.names, "LFO4.frul"));
    EXPECT_FALSE(entries.fifo->waitedOn()) << "a reader waited on the FIFO";
}
