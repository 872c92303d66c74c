// An LFO's grid sizes as the stored files give them, past what the editor's
// fields allow (1 to 32 cells), and an envelope's length shorter than its
// slider goes (0.125 s): held to that range on every way a stored Props
// reaches the tree (a preset loaded into a node, a patch loaded from the
// library, a project's state restored), while an envelope's length stays as
// stored however long.

#include "patches/PatchProject.h"

#include "editing/library/lfopresets/LfoPresetFiles.h"
#include "editing/library/patches/PatchFiles.h"
#include "foundation/state/StateBlob.h"
#include "shell/state/PluginState.h"
#include "support/VarObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using test_support::object;

// The Props attributes of the case: gridX, gridY and envLength as stored.
juce::String propsXml(const juce::String& grid, const juce::String& envLength)
{
    return "<Props rate=\"Bar\" gridX=\"" + grid + "\" gridY=\"" + grid + "\" envLength=\"" +
           envLength + "\"><Anchor0 x=\"0\" y=\"0\" tension=\"0.5\"/></Props>";
}

class StoredGridSizes : public PatchProject
{
protected:
    StoredGridSizes()
    {
        lfo = addNode(macros(), "LFO1", "lfo-a");
        lfo.appendChild(juce::ValueTree(IDs::Props), nullptr);
        undoManager.clearUndoHistory();
    }

    juce::ValueTree throughPreset(const juce::String& xml)
    {
        const auto file = lfo_presets::slotFile(extension.presetsFolder, false, 5);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE(file.replaceWithText(xml));
        send("LFO_PRESET_CHANGED",
             object({{"nodeId", "lfo-a"}, {"slotIndex", 5}, {"isEnv", false}}));
        return lfo.getChildWithName(IDs::Props);
    }

    juce::ValueTree throughPatch(const juce::String& xml)
    {
        const auto text = "<Patch originX=\"0\" originY=\"0\"><PatchMacros><LFO1 id=\"lfo-p\" "
                          "_originalTag=\"LFO1\">" +
                          xml + "</LFO1></PatchMacros></Patch>";
        const auto id = "patch-" + juce::String(++patches);
        EXPECT_TRUE(savePatchFile(extension.presetsFolder,
                                  object({{"id", id}, {"name", "Grid"}, {"data", text}})));
        const int before = macros().getNumChildren();
        send("LOAD_PATCH_DATA", object({{"patchId", id}, {"dropX", 0}, {"dropY", 0}}));
        EXPECT_EQ(macros().getNumChildren(), before + 1);
        return macros().getChild(macros().getNumChildren() - 1).getChildWithName(IDs::Props);
    }

    juce::ValueTree throughState(const juce::String& xml)
    {
        juce::ValueTree root(IDs::Ferrulo);
        juce::ValueTree restoredMacros(IDs::Macros);
        restoredMacros.appendChild(
            juce::ValueTree::fromXml("<LFO1 id=\"lfo-s\">" + xml + "</LFO1>"), nullptr);
        root.appendChild(restoredMacros, nullptr);
        juce::MemoryBlock blob;
        state_blob::write(root, blob);
        EXPECT_TRUE(restoreExtensionState(extension, blob.getData(), (int)blob.getSize()));
        return extension.rootTree.getChildWithName(IDs::Macros)
            .getChild(0)
            .getChildWithName(IDs::Props);
    }

    using Route = std::function<juce::ValueTree(const juce::String&)>;
    std::vector<std::pair<const char*, Route>> routes()
    {
        return {
            {"a preset", [this](const juce::String& xml) { return throughPreset(xml); }},
            {"a patch", [this](const juce::String& xml) { return throughPatch(xml); }},
            {"a project's state", [this](const juce::String& xml) { return throughState(xml); }},
        };
    }

    juce::ValueTree lfo;
    int patches = 0;
};
} // namespace

TEST_F(StoredGridSizes, AreHeldToTheEditorsRangeOnEveryWayInAndAnEnvelopesLengthStays)
{
    const struct
    {
        const char* stored;
        const char* held;
    } grids[] = {
        {"1", "1"},     {"32", "32"},       {"2.5", "2.5"},  {"0", "1"},
        {"0.5", "1"},   {"-3", "1"},        {"-1e308", "1"}, {"33", "32"},
        {"32.5", "32"}, {"10000000", "32"}, {"1e308", "32"},
    };
    const char* const lengths[] = {"2.5", "2e5", "1e308"};
    for (const auto& [route, through] : routes())
        for (size_t i = 0; i < std::size(grids); ++i)
        {
            const auto* length = lengths[i % std::size(lengths)];
            SCOPED_TRACE(juce::String(route) + ", grid " + grids[i].stored + ", length " + length);
            const auto props = through(propsXml(grids[i].stored, length));
            ASSERT_TRUE(props.isValid());
            EXPECT_EQ(props[IDs::gridX].toString(), grids[i].held);
            EXPECT_EQ(props[IDs::gridY].toString(), grids[i].held);
            EXPECT_EQ(props[IDs::envLength].toString(), length);
        }
}

// An envelope's length shorter than the editor's slider goes, none at all or
// negative (which the editor drew with negative widths), is held to the
// slider's 0.125 s; a longer one stays as stored, and one that is not a
// finite number is left out, so that the node runs its default.
TEST_F(StoredGridSizes, AnEnvelopesLengthIsHeldToTheShortestTheEditorOffers)
{
    const char* const leftOut = nullptr;
    const struct
    {
        const char* stored;
        const char* held;
    } lengths[] = {
        {"0.125", "0.125"},  {"0.13", "0.13"},   {"12", "12"},     {"0.1249", "0.125"},
        {"0", "0.125"},      {"-0", "0.125"},    {"-1", "0.125"},  {"1e-300", "0.125"},
        {"-1e308", "0.125"}, {"1e308", "1e308"}, {"nan", leftOut}, {"-inf", leftOut},
        {"inf", leftOut},
    };
    for (const auto& [route, through] : routes())
        for (const auto& length : lengths)
        {
            SCOPED_TRACE(juce::String(route) + ", length " + length.stored);
            const auto props = through(propsXml("8", length.stored));
            ASSERT_TRUE(props.isValid());
            if (length.held == leftOut)
            {
                EXPECT_FALSE(props.hasProperty(IDs::envLength));
                continue;
            }
            EXPECT_EQ(props[IDs::envLength].toString(), length.held);
            EXPECT_EQ(props[IDs::gridX].toString(), "8");
        }
}
