/*
 * Builds Extension instances and checks the tree, the undo history and the themes they start with,
 * then what createSlot does to the first two. Instances share one settings object, while each has
 * its own id, tree and undo history. The theme test deletes and refills the themes folder under
 * the user's home, so nothing else may use that folder while it runs, and themes kept there are
 * lost.
 */
#include "extension/instance/Extension.h"
#include "foundation/shared/Identifiers.h"
#include "handlers/host/WebView.h"
#include "editing/library/themes/ThemeEditor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The length test matters even for clean digits: containsOnly is true for an empty string, so
// without it an empty id would pass.
bool isLowerHex(const juce::String& text, int length)
{
    return text.length() == length && text.containsOnly("0123456789abcdef");
}

juce::StringArray childTypes(const juce::ValueTree& tree)
{
    juce::StringArray types;
    for (const auto& child : tree)
        types.add(child.getType().toString());
    return types;
}

juce::File themesFolder()
{
    return juce::File("~/Quorvel/Ferrulo/Presets/Themes");
}
} // namespace

TEST(Extension, NewInstanceHoldsTheTreeWithOneSelectedSlot)
{
    Extension extension;
    const auto& root = extension.rootTree;

    EXPECT_EQ(root.getType(), IDs::Ferrulo);
    EXPECT_EQ(childTypes(root), juce::StringArray({"Params", "Macros", "Comments", "Slots"}));
    // ValueTree equality means the same underlying node, so paramsTree and macrosTree must be
    // handles into the root tree; copies with equal content would fail here.
    EXPECT_EQ(extension.paramsTree, root.getChild(0));
    EXPECT_EQ(extension.macrosTree, root.getChild(1));

    // The type is checked as well as the value, because a var holding the text "1300" also
    // converts to the int 1300.
    for (const auto* name : {"Width", "MaxWidth"})
        EXPECT_TRUE(root[name].isInt() && (int)root[name] == 1300) << name;
    for (const auto* name : {"Height", "MaxHeight"})
        EXPECT_TRUE(root[name].isInt() && (int)root[name] == 800) << name;
    EXPECT_EQ(root[IDs::theme].toString(), "cyberpunk");
    EXPECT_TRUE(root[IDs::edgesOnTop].isBool() && !(bool)root[IDs::edgesOnTop]);
    EXPECT_TRUE(extension.macrosTree[IDs::Assign].isInt());
    EXPECT_EQ((int)extension.macrosTree[IDs::Assign], -1);

    const auto slots = root.getChildWithName(IDs::Slots);
    ASSERT_EQ(slots.getNumChildren(), 1);
    const auto slot = slots.getChild(0);
    EXPECT_EQ(slot.getType().toString(), "Slot1");
    EXPECT_EQ(slot[IDs::Name].toString(), "Slot1");
    EXPECT_EQ(slot[IDs::theme].toString(), "cyberpunk");
    const auto id = slot["id"].toString();
    // "slot-" is five characters long, so substring(5) leaves just the 32 hex digits.
    EXPECT_TRUE(id.startsWith("slot-") && isLowerHex(id.substring(5), 32)) << id;
    EXPECT_EQ(root[IDs::selected_slot].toString(), id);

    EXPECT_TRUE(isLowerHex(extension.instanceId, 32)) << extension.instanceId;
    EXPECT_EQ(extension.project, nullptr);
    EXPECT_FALSE(extension.stateReloaded.load());
    EXPECT_EQ(extension.pageUpdates.webView, nullptr);
}

// A new instance starts with its first slot in place and nothing to undo:
// an undo changes nothing.
TEST(Extension, StartsWithTheFirstSlotAndAnEmptyUndoHistory)
{
    Extension extension;
    EXPECT_FALSE(extension.undoManager.canUndo());
    EXPECT_TRUE(extension.undoManager.getUndoDescriptions().isEmpty());
    const auto before = extension.rootTree.toXmlString();

    // undo() returns false when there is no transaction to take back; the XML text taken before
    // and after shows that the tree stayed the same too.
    EXPECT_FALSE(extension.undoManager.undo());

    EXPECT_EQ(extension.rootTree.toXmlString(), before);
    EXPECT_EQ(extension.rootTree.getChildWithName(IDs::Slots).getNumChildren(), 1);
}

TEST(Extension, InstancesShareSettingsButNothingElse)
{
    Extension first;
    Extension second;

    // Comparing the raw pointers proves one shared object, not two with equal settings.
    EXPECT_EQ(first.appSettings.get(), second.appSettings.get());
    EXPECT_NE(first.instanceId, second.instanceId);
    EXPECT_NE(first.rootTree, second.rootTree);
    EXPECT_NE(first.rootTree[IDs::selected_slot], second.rootTree[IDs::selected_slot]);

    first.createSlot();
    EXPECT_EQ(second.rootTree.getChildWithName(IDs::Slots).getNumChildren(), 1);
    EXPECT_TRUE(second.undoManager.getUndoDescriptions().isEmpty());
}

TEST(Extension, CreateSlotTakesTheFirstFreeNumberAndAppends)
{
    Extension extension;
    auto slots = extension.rootTree.getChildWithName(IDs::Slots);
    // Slot1 and Slot3 are now taken, so 2 is the first free number. Passing no undo manager keeps
    // Slot3 out of the history, so the undo below can't remove it.
    slots.appendChild(juce::ValueTree{"Slot3"}, nullptr);

    extension.undoManager.beginNewTransaction("Add Slot");
    const auto id = extension.createSlot();

    // The new node goes to the end, not into number order. The slots handle refers to the live
    // node, so it sees the change without being fetched again.
    EXPECT_EQ(childTypes(slots), juce::StringArray({"Slot1", "Slot3", "Slot2"}));
    EXPECT_EQ(slots.getChild(2)["id"].toString(), id);
    EXPECT_EQ(slots.getChild(2)[IDs::Name].toString(), "Slot2");

    // The node joins the caller's transaction; one undo takes it away whole.
    EXPECT_EQ(extension.undoManager.getCurrentTransactionName(), "Add Slot");
    ASSERT_TRUE(extension.undoManager.undo());
    EXPECT_EQ(childTypes(slots), juce::StringArray({"Slot1", "Slot3"}));
}

TEST(Extension, CreateSlotWithoutSlotsNodeOnlyMakesAnId)
{
    Extension extension;
    extension.rootTree.removeChild(extension.rootTree.getChildWithName(IDs::Slots), nullptr);
    const auto undoSteps = extension.undoManager.getUndoDescriptions().size();

    const auto id = extension.createSlot();

    EXPECT_TRUE(id.startsWith("slot-") && isLowerHex(id.substring(5), 32)) << id;
    // With nowhere to put a node, the call must leave no undo step behind, or the user would get
    // an undo that does nothing.
    EXPECT_EQ(extension.undoManager.getUndoDescriptions().size(), undoSteps);
}

// The theme store reads the "Themes" folder of the data folder once, at
// construction: only objects with an id, only files directly inside it.
TEST(Extension, ThemeStoreReadsTheThemesFolder)
{
    // Clears what an earlier run may have left, so that the first instance really starts without
    // the folder.
    themesFolder().deleteRecursively();
    {
        Extension withoutFolder;
        EXPECT_TRUE(withoutFolder.themeEditor->themes.empty());
        EXPECT_FALSE(themesFolder().exists()) << "reading creates nothing";
    }

    ASSERT_TRUE(themesFolder().createDirectory());
    // The first two files share an id to show which one wins, and c.json is an ordinary theme.
    // Each later entry breaks one rule: no id, an empty id, an array instead of an object, no
    // closing brace, another extension, a subfolder.
    const std::pair<const char*, const char*> files[] = {
        {"a-first.json", R"({"id": "rosy", "color": "#ff0000"})"},
        {"b-later.json", R"({"id": "rosy", "color": "#00ff80"})"},
        {"c.json", R"({"id": "mint", "label": "Mint", "variables": {"--x": "1"}})"},
        {"no-id.json", R"({"label": "nameless"})"},
        {"empty-id.json", R"({"id": ""})"},
        {"array.json", R"([{"id": "in-array"}])"},
        {"broken.json", R"({"id": "broken")"},
        {"not-json.txt", R"({"id": "text-file"})"},
        {"sub/nested.json", R"({"id": "nested"})"},
    };
    for (const auto& [name, content] : files)
    {
        const auto file = themesFolder().getChildFile(name);
        // Needed for sub/nested.json, whose folder does not exist yet; for the other files the
        // folder is already there.
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE(file.replaceWithText(content));
    }

    Extension extension;
    const auto& themes = extension.themeEditor->themes;
    // Nine files leave two themes, rosy and mint. The assert stops the test here on a wrong count,
    // before at() could throw on an absent id.
    ASSERT_EQ(themes.size(), 2u);
    EXPECT_EQ(themes.at("rosy")["color"].toString(), "#00ff80") << "the later file wins";
    EXPECT_EQ(themes.at("mint")["variables"]["--x"].toString(), "1");
    EXPECT_EQ(extension.themeEditor->folder, themesFolder());
    EXPECT_FALSE(extension.themeEditor->workingTheme.isValid());

    themesFolder().deleteRecursively();
}
