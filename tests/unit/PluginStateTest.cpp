// Saving an instance's state tree into the host's blob and restoring it,
// through the processor's own state calls.

#include "extension/instance/Extension.h"
#include "foundation/shared/EditorSize.h"
#include "foundation/shared/Identifiers.h"
#include "shell/processor/PluginProcessor.h"
#include "support/StateBlobBytes.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Copies the block into a vector, which the tests can compare, cut and patch byte by byte.
Bytes saveState(AudioPluginAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    const auto* data = static_cast<const std::uint8_t*>(block.getData());
    return {data, data + block.getSize()};
}

void restoreState(AudioPluginAudioProcessor& processor, const Bytes& blob)
{
    processor.setStateInformation(blob.data(), static_cast<int>(blob.size()));
}

// A reference to the live tree and not a copy, so it must not outlive the processor.
juce::ValueTree& rootOf(AudioPluginAudioProcessor& processor)
{
    return processor.getExtension().rootTree;
}

// An instance whose tree holds something of every kind the state carries:
// numbers, booleans, texts that need escaping, nested nodes.
void fillWithContent(Extension& extension)
{
    // No undo manager is passed here, so none of these edits enters the undo history.
    auto& root = extension.rootTree;
    root.setProperty("Width", 1000, nullptr);
    root.setProperty("Height", 700, nullptr);
    root.setProperty(IDs::edgesOnTop, true, nullptr);
    // Saved like the rest despite its name: a restored instance must match this tree property by
    // property.
    root.setProperty("Unsaved", 1, nullptr);
    // The length is given explicitly because the first byte is zero and would end a plain C
    // string.
    root.setProperty("Bytes", juce::MemoryBlock("\x00\x01\xfe", 3), nullptr);

    juce::ValueTree macro{"Macro1"};
    macro.setProperty("id", "macro-0123456789abcdef0123456789abcdef", nullptr);
    macro.setProperty("Value", 0.123456789, nullptr);
    // Quotes, angle brackets, an ampersand and a line break all have to survive being written as
    // an XML attribute.
    macro.setProperty(
        "Text", juce::String::fromUTF8("Cut \"<&>\" 'x'\r\nzweite Zeile \xc3\xa9\xe2\x82\xac"),
        nullptr);
    juce::ValueTree entry{"Param1"};
    entry.setProperty("id", "control-00000000000000000000000000000001", nullptr);
    entry.setProperty("ModDepth", -0.75, nullptr);
    macro.appendChild(entry, nullptr);
    // macrosTree is a handle on the branch below the root, so what is appended here is part of
    // rootTree at once.
    extension.macrosTree.appendChild(macro, nullptr);

    juce::ValueTree knob{"Param1"};
    knob.setProperty("id", "knob-00000000000000000000000000000002", nullptr);
    knob.setProperty("FX", -1, nullptr);
    knob.setProperty("BaseValue", 1.0e-7, nullptr);
    extension.paramsTree.appendChild(knob, nullptr);
}

// Type, property names and texts, and children in order.
::testing::AssertionResult sameInText(const juce::ValueTree& a, const juce::ValueTree& b)
{
    // Compares properties by their text, because a restored number is a string: 1000 and "1000"
    // count as equal here.
    if (a.getType() != b.getType())
        return ::testing::AssertionFailure()
               << a.getType().toString() << " vs " << b.getType().toString();
    // With equal counts, finding each name of a in b is enough to show that both have the same
    // names. The order of properties plays no part.
    if (a.getNumProperties() != b.getNumProperties())
        return ::testing::AssertionFailure() << "property count of " << a.getType().toString();
    for (int i = 0; i < a.getNumProperties(); ++i)
    {
        const auto name = a.getPropertyName(i);
        if (!b.hasProperty(name) || a[name].toString() != b[name].toString())
            return ::testing::AssertionFailure()
                   << a.getType().toString() << "." << name.toString();
    }
    if (a.getNumChildren() != b.getNumChildren())
        return ::testing::AssertionFailure() << "child count of " << a.getType().toString();
    // Goes down child by child and passes the first difference up, so the message names the node
    // where the trees part.
    for (int i = 0; i < a.getNumChildren(); ++i)
        if (auto same = sameInText(a.getChild(i), b.getChild(i)); !same)
            return same;
    return ::testing::AssertionSuccess();
}

// Added to a root, it also hears of changes in the nodes below, since a ValueTree reports those to
// the listeners of its parents.
struct CountingListener : juce::ValueTree::Listener
{
    void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&) override
    {
        ++properties;
    }
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override { ++added; }
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override { ++removed; }
    int properties = 0, added = 0, removed = 0;
};
} // namespace

TEST(PluginState, BlobIsTheFrameworksXmlFormOfTheWholeTree)
{
    AudioPluginAudioProcessor processor;
    juce::MemoryBlock block;
    // Fills the block beforehand to show that saving replaces its contents; if it appended, the
    // blob would not start with "VC2!".
    block.append("old contents that must go", 25);
    processor.getStateInformation(block);

    const auto* bytes = static_cast<const std::uint8_t*>(block.getData());
    const Bytes blob(bytes, bytes + block.getSize());
    // Nine bytes surround the text: four of magic, four of length and a closing zero.
    ASSERT_GT(blob.size(), 9u);
    EXPECT_EQ(std::string(blob.begin(), blob.begin() + 4), "VC2!");
    EXPECT_EQ(blob.back(), 0);
    const auto text = state_blob_bytes::textOf(blob);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->size(), blob.size() - 9);
    EXPECT_EQ(text->find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Ferrulo "), 0u)
        << *text;
    // Reading stops at the first zero byte, so one inside the text would cut the state short.
    EXPECT_EQ(text->find('\0'), std::string::npos);
    // Default layout: CR LF line ends, no bare LF, children indented.
    EXPECT_EQ(text->find("\n"), text->find("\r\n") + 1);
    // Matched without the closing bracket, so attributes on this node do not matter; two spaces
    // are the indent of the first level.
    EXPECT_NE(text->find("\r\n  <Params"), std::string::npos) << *text;
    EXPECT_NE(text->find("\r\n  <Slots>"), std::string::npos) << *text;
}

TEST(PluginState, ABlobSavedByOneInstanceRestoresAnotherWithEveryPropertyAsText)
{
    AudioPluginAudioProcessor first;
    fillWithContent(first.getExtension());
    const auto saved = saveState(first);

    AudioPluginAudioProcessor second;
    restoreState(second, saved);
    const auto& root = rootOf(second);

    EXPECT_TRUE(sameInText(root, rootOf(first)));
    // Saving the restored instance gives the same bytes, although its numbers are now strings.
    // Repeated saving and loading therefore does not drift.
    EXPECT_EQ(saveState(second), saved);

    // Numbers and booleans come back as text; readers convert.
    EXPECT_TRUE(root["Width"].isString());
    EXPECT_EQ(root["Width"].toString(), "1000");
    EXPECT_EQ((int)root["Width"], 1000);
    EXPECT_TRUE(root[IDs::edgesOnTop].isString());
    EXPECT_TRUE((bool)root[IDs::edgesOnTop]);
    // Raw bytes are the exception to the text rule and come back as binary data.
    ASSERT_TRUE(root["Bytes"].isBinaryData());
    EXPECT_EQ(*root["Bytes"].getBinaryData(), juce::MemoryBlock("\x00\x01\xfe", 3));
    const auto macro = second.getExtension().macrosTree.getChild(0);
    EXPECT_TRUE(macro["Value"].isString());
    // Compared exactly and not within a tolerance: the text form must carry enough digits to give
    // back the same double.
    EXPECT_EQ((double)macro["Value"], 0.123456789);
    EXPECT_EQ(macro["Text"].toString(),
              rootOf(first).getChildWithName(IDs::Macros).getChild(0)["Text"].toString());
    EXPECT_EQ((double)macro.getChild(0)["ModDepth"], -0.75);
    EXPECT_EQ((double)second.getExtension().paramsTree.getChild(0)["BaseValue"], 1.0e-7);
    EXPECT_EQ((int)second.getExtension().paramsTree.getChild(0)["FX"], -1);

    // The editor reads its stored size through the same conversions.
    const auto size = editor_size::storedEditorSize(root);
    ASSERT_TRUE(size.has_value());
    // The stored height includes the frame, so the size handed to the editor is 700 less
    // frameHeight.
    EXPECT_EQ(*size, juce::Point<int>(1000, 700 - editor_size::frameHeight));

    // A project opened in REAPER restores into a fresh instance: it starts
    // with nothing to undo, so the first undo cannot act on the tree the
    // restore replaced.
    const auto restored = root.toXmlString();
    EXPECT_FALSE(second.getExtension().undoManager.undo());
    EXPECT_EQ(root.toXmlString(), restored);
}

TEST(PluginState, RestoreReplacesTheLiveTreeInPlaceWithoutUndo)
{
    AudioPluginAudioProcessor source;
    fillWithContent(source.getExtension());
    // Makes the blob lack this property, so the check below shows that a restore leaves no
    // property the blob does not have.
    source.getExtension().rootTree.removeProperty(IDs::theme, nullptr);
    const auto saved = saveState(source);

    AudioPluginAudioProcessor target;
    auto& extension = target.getExtension();
    // Copies of a ValueTree are handles on the same node, and == compares that node and not its
    // content. These two can therefore tell later which nodes were kept and which replaced.
    const auto rootBefore = extension.rootTree;
    const auto oldMacros = extension.macrosTree;
    // Gives the target one named step of history, so that the checks at the end have something
    // that could be lost.
    extension.undoManager.beginNewTransaction("Edit");
    extension.rootTree.setProperty("OnlyHere", 5, &extension.undoManager);
    const auto undoBefore = extension.undoManager.getUndoDescriptions();
    ASSERT_TRUE(extension.undoManager.canUndo());
    CountingListener listener;
    extension.rootTree.addListener(&listener);

    restoreState(target, saved);
    // The listener is destroyed before the target, so it has to be taken off the tree first.
    extension.rootTree.removeListener(&listener);

    EXPECT_EQ(extension.rootTree, rootBefore); // the same root object
    EXPECT_FALSE(extension.rootTree.hasProperty("OnlyHere"));
    EXPECT_FALSE(extension.rootTree.hasProperty(IDs::theme));
    EXPECT_TRUE(sameInText(extension.rootTree, source.getExtension().rootTree));
    // The branches are exchanged and not merged into the old ones; macrosTree refers to a
    // different node afterwards, as checked below.
    EXPECT_EQ(listener.removed, 4);
    EXPECT_EQ(listener.added, 4);
    EXPECT_GT(listener.properties, 0);

    // The cached handles must be fetched again after the exchange. Otherwise edits made through
    // them would go to a branch that no longer hangs under the root.
    EXPECT_EQ(extension.macrosTree, extension.rootTree.getChildWithName(IDs::Macros));
    EXPECT_NE(extension.macrosTree, oldMacros);
    EXPECT_EQ(extension.paramsTree, extension.rootTree.getChildWithName(IDs::Params));
    EXPECT_EQ(extension.macrosTree.getNumChildren(), 1);
    EXPECT_TRUE(extension.stateReloaded.load());

    // A restore into an instance in use neither adds an undo step nor clears the ones already
    // there.
    EXPECT_EQ(extension.undoManager.getUndoDescriptions(), undoBefore);
    EXPECT_TRUE(extension.undoManager.canUndo());
}

// Such a blob is accepted as it stands: the missing branches are not filled in with defaults, so
// code using the cached trees has to expect invalid ones.
TEST(PluginState, ABlobWithoutBranchesLeavesTheCachedBranchesInvalid)
{
    AudioPluginAudioProcessor processor;
    auto& extension = processor.getExtension();
    restoreState(processor, state_blob_bytes::make("<Ferrulo Width=\"900\"><Comments/></Ferrulo>"));

    EXPECT_EQ(extension.rootTree.getNumChildren(), 1);
    EXPECT_EQ((int)extension.rootTree["Width"], 900);
    EXPECT_FALSE(extension.macrosTree.isValid());
    EXPECT_FALSE(extension.paramsTree.isValid());
    EXPECT_TRUE(extension.stateReloaded.load());
}

TEST(PluginState, TheLengthFieldBoundsTheTextAndTheBlobBoundsTheLength)
{
    const std::string text = "<Ferrulo theme=\"dark\"><Macros/></Ferrulo>";
    struct Case
    {
        const char* what;
        Bytes blob;
        bool restored;
    };
    // The length of 1000 covers the extra bytes as well, so the zero byte alone keeps them from
    // being read as part of the text.
    auto withTail = state_blob_bytes::make(text, 1000);
    withTail.insert(withTail.end(), {'<', 'x', '/', '>'}); // bytes past the zero are not read
    // Neither the length nor a zero byte marks the end here, so the end of the blob has to.
    auto withoutZero = state_blob_bytes::make(text, 100000);
    withoutZero.pop_back();
    // A length that is too large is harmless, as the blob bounds it, but one that is too small is
    // obeyed: three bytes less leave the text ending in "</Ferru", which is refused.
    const Case cases[] = {
        {"exact length", state_blob_bytes::make(text), true},
        {"length past the data", state_blob_bytes::make(text, 1u << 30), true},
        {"length past the data, no zero byte", withoutZero, true},
        {"bytes after the zero byte", withTail, true},
        {"length cutting the text",
         state_blob_bytes::make(text, static_cast<std::uint32_t>(text.size() - 3)), false},
    };
    for (const auto& c : cases)
    {
        AudioPluginAudioProcessor processor;
        restoreState(processor, c.blob);
        // The refused case relies on a fresh instance not having "dark" as its theme.
        EXPECT_EQ(rootOf(processor)[IDs::theme].toString() == "dark", c.restored) << c.what;
        EXPECT_EQ(processor.getExtension().stateReloaded.load(), c.restored) << c.what;
    }
}

TEST(PluginState, ARefusedBlobLeavesTheStateAsItWas)
{
    AudioPluginAudioProcessor source;
    fillWithContent(source.getExtension());
    const auto good = saveState(source);
    const auto goodText = *state_blob_bytes::textOf(good);

    // Changes the fourth byte of an otherwise valid blob, so the magic is the one reason to refuse
    // it.
    auto withMagic = [&](std::uint8_t last)
    {
        auto blob = good;
        blob[3] = last;
        return blob;
    };
    // Overwrites the length field and keeps the text, so each length case differs from a good blob
    // in that field alone.
    auto withLength = [&](std::uint32_t length)
    {
        auto blob = good;
        state_blob_bytes::putLength(blob, length);
        return blob;
    };
    auto bytes = [](std::string_view text) { return Bytes(text.begin(), text.end()); };

    struct Case
    {
        const char* what;
        Bytes blob;
    };
    // The text starts at byte 8, so a position in goodText plus 8 is the position in the blob.
    // Lengths with the top bit set count as negative and are refused, unlike the large positive
    // one accepted above. A blob is refused as a whole even when a complete root comes before the
    // fault, as in the row with UTF-8 cut at the end.
    const Case cases[] = {
        {"empty", {}},
        {"header only", Bytes(good.begin(), good.begin() + 8)},
        {"one byte of text", Bytes(good.begin(), good.begin() + 9)},
        {"wrong magic", withMagic('?')},
        {"length 0", withLength(0)},
        {"negative length", withLength(0xffffffffu)},
        {"most negative length", withLength(0x80000000u)},
        {"truncated in the middle",
         Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"truncated before the closing tag",
         Bytes(good.begin(), good.begin() + 8 + static_cast<long>(goodText.rfind("</Ferrulo>")))},
        {"plain text", bytes("this is no state at all")},
        {"text that is not XML", state_blob_bytes::make("not <xml at all")},
        {"only a declaration", state_blob_bytes::make("<?xml version=\"1.0\"?>")},
        {"another plug-in's state",
         state_blob_bytes::make("<PARAMS gain=\"0.5\"><Macros/></PARAMS>")},
        {"root in another case", state_blob_bytes::make("<ferrulo><Macros/></ferrulo>")},
        {"invalid UTF-8", state_blob_bytes::make("<Ferrulo Text=\"\xc3\x28\xff\"/>")},
        {"UTF-8 cut at the end", state_blob_bytes::make("<Ferrulo/>\xe2\x82")},
        {"recursive entity",
         state_blob_bytes::make("<?xml version=\"1.0\"?><!DOCTYPE Ferrulo [<!ENTITY a \"&a;&a;\">]>"
                                "<Ferrulo Text=\"&a;\"/>")},
        {"external entity",
         state_blob_bytes::make(
             "<!DOCTYPE Ferrulo SYSTEM \"/etc/passwd\"><Ferrulo Text=\"&x;\"/>")},
        {"processing instruction inside the root",
         state_blob_bytes::make("<?\?><Ferrulo h=\"\"><?\?>></Ferrulo>")},
        {"nesting too deep", state_blob_bytes::make(state_blob_bytes::nestedDocument(200000))},
        {"raw bytes of a negative count",
         state_blob_bytes::make("<Ferrulo base64:Data=\"-5.5\"/>")},
        {"raw bytes asking for more than they hold",
         state_blob_bytes::make("<Ferrulo base64:Data=\"2000000000.AAAA\"/>")},
        {"raw bytes without a count", state_blob_bytes::make("<Ferrulo base64:Data=\"AAAA\"/>")},
        {"two attributes for one property",
         state_blob_bytes::make(
             "<Ferrulo><Macros/><Params Data=\"x\" base64:Data=\"1.AA\"/></Ferrulo>")},
        {"one attribute twice", state_blob_bytes::make("<Ferrulo theme=\"a\" theme=\"b\"/>")},
    };

    for (const auto& c : cases)
    {
        // A new instance for each case, so neither a flag nor a change from one row can hide the
        // result of another.
        AudioPluginAudioProcessor processor;
        auto& extension = processor.getExtension();
        const auto before = saveState(processor);
        // Equal bytes would not reveal a tree that was rebuilt with the same content; the identity
        // of this branch does.
        const auto macrosBefore = extension.macrosTree;

        // The empty case passes a null pointer with size 0, since data() of an empty vector need
        // not be null.
        processor.setStateInformation(c.blob.empty() ? nullptr : c.blob.data(),
                                      static_cast<int>(c.blob.size()));

        EXPECT_EQ(saveState(processor), before) << c.what;
        EXPECT_EQ(extension.macrosTree, macrosBefore) << c.what;
        EXPECT_FALSE(extension.stateReloaded.load()) << c.what;
    }
}

// The border lies between 255 and 256. A document past it is refused as a whole and not cut off at
// the limit.
TEST(PluginState, NestingUpToTheLimitIsRead)
{
    AudioPluginAudioProcessor processor;
    // The root is the first level.
    restoreState(processor, state_blob_bytes::make(state_blob_bytes::nestedDocument(255)));
    EXPECT_TRUE(processor.getExtension().stateReloaded.load());
    EXPECT_EQ(rootOf(processor).getChild(0).getType().toString(), "a");

    AudioPluginAudioProcessor deeper;
    restoreState(deeper, state_blob_bytes::make(state_blob_bytes::nestedDocument(256)));
    EXPECT_FALSE(deeper.getExtension().stateReloaded.load());
}

// A stored number that does not read as a finite number (as page events
// stored them before they refused such numbers) reads as absent, and so does
// a raw-bytes property of no bytes; texts that read as no finite number stay.
// Restored twice, so that the second restore meets the first one's values.
TEST(PluginState, NumbersThatAreNotFiniteAndEmptyRawBytesReadAsAbsent)
{
    // Nearly every value to be dropped has a neighbour that must stay, such as Width "nan" beside
    // Height "700". The value 1e999 looks like a normal number but is too large for a double and
    // reads as infinity.
    const auto blob = state_blob_bytes::make(
        "<Ferrulo Width=\"nan\" Height=\"700\" base64:Bytes=\"0.\">"
        "<Slots><Slot1 id=\"slot-1\" Zoom=\"inf\" PanX=\"-Infinity\" PanY=\"3\"/></Slots>"
        "<Macros><Macro1 id=\"macro-1\" Value=\"NaN\" Text=\"nan\">"
        "<Param1 id=\"control-1\" ModDepth=\"-inf\" Skew=\"0.5\" base64:Data=\"0.\"/></Macro1>"
        "<LFO1 id=\"lfo-1\" Text=\"Info\"><Props freeRate=\"1e999\" rate=\"inf\" envAttack=\"nan\">"
        "<Anchor0 x=\"0\" y=\"inf\" tension=\"0.5\"/></Props></LFO1></Macros>"
        "<Params><Param1 id=\"knob-1\" BaseValue=\"inf\" Track=\"nan\" FX=\"0\"/></Params>"
        "</Ferrulo>");
    AudioPluginAudioProcessor processor;
    restoreState(processor, blob);
    restoreState(processor, blob);
    // A bad number costs its own property and not the whole blob, so the restore still counts as
    // done.
    ASSERT_TRUE(processor.getExtension().stateReloaded.load());

    // Looked up after the second restore, because each restore exchanges the branches and earlier
    // handles would point at the old nodes.
    const auto& root = rootOf(processor);
    const auto slot = root.getChildWithName("Slots").getChild(0);
    const auto lfo = root.getChildWithName("Macros").getChild(1);
    const auto props = lfo.getChildWithName(IDs::Props);
    const auto knob = root.getChildWithName("Params").getChild(0);
    const std::pair<juce::ValueTree, const char*> absent[] = {
        {root, "Width"},
        {root, "Bytes"},
        {slot, "Zoom"},
        {slot, "PanX"},
        {root.getChildWithName("Macros").getChild(0), "Value"},
        {root.getChildWithName("Macros").getChild(0).getChild(0), "ModDepth"},
        {root.getChildWithName("Macros").getChild(0).getChild(0), "Data"},
        {props, "freeRate"},
        {props, "envAttack"},
        {props.getChild(0), "y"},
        {knob, "BaseValue"},
        {knob, "Track"},
    };
    for (const auto& [node, property] : absent)
        EXPECT_FALSE(node.hasProperty(property)) << node.getType().toString() << "." << property;

    EXPECT_EQ(root["Height"].toString(), "700");
    EXPECT_EQ(slot["PanY"].toString(), "3");
    // What decides is the property and not its text: "nan" is dropped from Value and kept in Text,
    // where it is just a word.
    EXPECT_EQ(root.getChildWithName("Macros").getChild(0)["Text"].toString(), "nan");
    EXPECT_EQ(root.getChildWithName("Macros").getChild(0).getChild(0)["Skew"].toString(), "0.5");
    EXPECT_EQ(lfo["Text"].toString(), "Info");
    // Kept, while freeRate and envAttack on the same node are dropped: this property is not
    // treated as a number.
    EXPECT_EQ(props["rate"].toString(), "inf");
    EXPECT_EQ(props.getChild(0)["tension"].toString(), "0.5");
    EXPECT_EQ(knob["FX"].toString(), "0");
}
