// LFO and envelope presets on disk: the file a save writes, the bank the page
// receives from whatever files the folders hold, loading a preset into a
// node as one undo step, and deleting.

#include "support/PageEventProject.h"

#include "editing/library/lfopresets/LfoPresetFiles.h"
#include "foundation/shared/Identifiers.h"
#include "support/StateTrees.h"
#include "support/VarObject.h"
#include "unit/PageScriptRunner.h"
#include "handlers/events/LfoEvents.h"
#include "handlers/events/LfoPresetEvents.h"
#include "pagechannel/protocol/JsonText.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
using test_support::object;
using test_support::points;

// An instance with an LFO node "lfo-a" and a page that records its scripts,
// over empty preset folders.
class LfoPresets : public PageEventProject
{
protected:
    LfoPresets()
    {
        presets = extension.presetsFolder;
        lfoFolder().deleteRecursively();
        envFolder().deleteRecursively();

        lfo = juce::ValueTree("LFO1");
        lfo.setProperty("id", "lfo-a", nullptr);
        lfo.setProperty(IDs::Text, "Wobble", nullptr);
        props = state_trees::element(IDs::Props, {{IDs::rate, "1/4D"},
                                                  {IDs::mode, "SYNC"},
                                                  {IDs::freeRate, 0.25},
                                                  {IDs::nodeMode, "LFO"},
                                                  {IDs::triggerPlay, true},
                                                  {IDs::showAnchors, false}});
        props.appendChild(state_trees::anchor(0, 0.0, 0.0, 0.5), nullptr);
        props.appendChild(state_trees::anchor(1, 0.5, 1.0, 0.25), nullptr);
        lfo.appendChild(props, nullptr);
        page.root.getChildWithName(IDs::Macros).appendChild(lfo, nullptr);
        undoManager.clearUndoHistory();
    }

    juce::File lfoFolder() const { return presets.getChildFile("LFO"); }
    juce::File envFolder() const { return presets.getChildFile("ENV"); }

    juce::var slotPayload(int presetSlot, bool isEnv = false, const juce::String& nodeId = "lfo-a")
    {
        return object({{"nodeId", nodeId}, {"slotIndex", presetSlot}, {"isEnv", isEnv}});
    }

    // The bank in the last script, decoded as the page decodes it here:
    // Base64 of UTF-8 JSON.
    juce::var lastBank() const
    {
        if (page.scripts.isEmpty())
            return {};
        const auto script = page.scripts[page.scripts.size() - 1];
        if (!script.startsWith("window.dispatchEvent(new CustomEvent('LFO_PRESET_BANK_UPDATE', "
                               "{ detail: '"))
            return {};
        const auto base64 = script.fromFirstOccurrenceOf("detail: '", false, false)
                                .upToFirstOccurrenceOf("'", false, false);
        juce::MemoryOutputStream bytes;
        if (!juce::Base64::convertFromBase64(bytes, base64))
            return {};
        return juce::JSON::parse(bytes.toUTF8());
    }

    void writeRaw(const juce::String& name, const juce::String& text)
    {
        lfoFolder().createDirectory();
        ASSERT_TRUE(lfoFolder().getChildFile(name).replaceWithText(text));
    }

    static juce::String anchorsXml(const juce::String& body)
    {
        return "<?xml version=\"1.0\"?><Props rate=\"Bar\">" + body + "</Props>";
    }

    juce::File presets;
    juce::ValueTree lfo;
    juce::ValueTree props;
};
} // namespace

TEST_F(LfoPresets, SavingWritesTheNodesPropsAsXmlAndSendsTheBankOfItsKind)
{
    auto snapshots = juce::ValueTree(IDs::MorphSnapshots);
    auto snapshot = juce::ValueTree("Snapshot0");
    snapshot.appendChild(state_trees::anchor(0, 0.125, 0.75, 0.5), nullptr);
    snapshots.appendChild(snapshot, nullptr);
    props.appendChild(snapshots, nullptr);

    send(page_events::onSaveLfoPreset, slotPayload(3));

    const auto file = lfoFolder().getChildFile("LFO3.frul");
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_EQ(file.loadFileAsString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "\r\n"
              "<Props rate=\"1/4D\" mode=\"SYNC\" freeRate=\"0.25\" nodeMode=\"LFO\" "
              "triggerPlay=\"1\"\r\n"
              "       showAnchors=\"0\">\r\n"
              "  <Anchor0 x=\"0.0\" y=\"0.0\" tension=\"0.5\"/>\r\n"
              "  <Anchor1 x=\"0.5\" y=\"1.0\" tension=\"0.25\"/>\r\n"
              "  <MorphSnapshots>\r\n"
              "    <Snapshot0>\r\n"
              "      <Anchor0 x=\"0.125\" y=\"0.75\" tension=\"0.5\"/>\r\n"
              "    </Snapshot0>\r\n"
              "  </MorphSnapshots>\r\n"
              "</Props>\r\n");
    EXPECT_EQ(lfoFolder().findChildFiles(juce::File::findFilesAndDirectories, false, "*").size(), 1)
        << "no temporary file left behind";

    ASSERT_EQ(page.scripts.size(), 1);
    const auto bank = lastBank();
    ASSERT_EQ(bank.size(), 32);
    EXPECT_EQ(json_text::toString(bank[3]),
              json_text::toString(points({{0, 0, 0.5}, {0.5, 1, 0.25}})))
        << "the curve only, not the snapshot's points";
    for (int i = 0; i < 32; ++i)
    {
        if (i != 3)
        {
            EXPECT_TRUE(bank[i].isVoid()) << i;
        }
    }

    // The page reads the message as sent.
    const auto seen = page_script::runBase64Reply(page.scripts[0]);
    if (!seen.isVoid())
    {
        EXPECT_EQ(seen["type"].toString(), "LFO_PRESET_BANK_UPDATE");
        EXPECT_EQ(json_text::toString(seen["value"]), json_text::toString(bank));
    }

    // The same slot as an envelope preset lives apart.
    send(page_events::onSaveLfoPreset, slotPayload(3, true));
    EXPECT_TRUE(envFolder().getChildFile("ENV3.frul").existsAsFile());
    send(page_events::onGetLfoThumbs, object({{"isEnv", false}}));
    EXPECT_EQ(json_text::toString(lastBank()[3]),
              json_text::toString(points({{0, 0, 0.5}, {0.5, 1, 0.25}})));
    EXPECT_EQ(undoManager.getNumActionsInCurrentTransaction(), 0);
    EXPECT_FALSE(undoManager.canUndo()) << "saving changes no tree";
}

TEST_F(LfoPresets, ASaveThatCannotWriteOrFindsNoNodeSendsNothingAndKeepsTheOldFile)
{
    send(page_events::onSaveLfoPreset, slotPayload(4));
    const auto file = lfoFolder().getChildFile("LFO4.frul");
    const auto saved = file.loadFileAsString();

    page.scripts.clear();
    send(page_events::onSaveLfoPreset, slotPayload(4, false, "lfo-missing"));
    EXPECT_TRUE(page.scripts.isEmpty());
    EXPECT_EQ(file.loadFileAsString(), saved);

    send(page_events::onSaveLfoPreset, slotPayload(5, false, "lfo-missing"));
    EXPECT_TRUE(page.scripts.isEmpty());

    // A folder standing where the slot file should be cannot be replaced;
    // the console says why nothing was saved.
    const auto folder = lfoFolder().getChildFile("LFO6.frul");
    folder.createDirectory();
    ReaperApi::ShowConsoleMsg("");
    send(page_events::onSaveLfoPreset, slotPayload(6));
    EXPECT_TRUE(page.scripts.isEmpty());
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_EQ(sim.console(), "[Quorvel] \"" + folder.getFullPathName().toStdString() +
                                 "\" was not saved: a folder of that name is in its place. The "
                                 "folder is kept.\n");
}

// A save into a slot whose file cannot be read first moves that file aside,
// byte for byte, under the first free "<name>.damaged" name (earlier copies
// stay), and says so; the preset then takes the slot. The empty file a save
// without a node leaves, or a preset, is simply written over.
TEST_F(LfoPresets, ASaveOverADamagedSlotFileSetsItAsideWhole)
{
    using namespace std::string_literals;
    const std::string damaged[] = {
        "<Props rate=\"Bar\"><Anchor0",
        "\xEF\xBB\xBF<Props rate=\"Bar\">\0<Anchor0 x=\"1\"/></Props>\r\n"s,
        "<Props rate=\"\xff\"/>",
        "{\"id\": \"a patch, not a preset\"}",
    };
    const auto file = lfoFolder().getChildFile("LFO4.frul");
    const auto copyName = [](int n)
    { return "LFO4.frul.damaged" + (n == 1 ? juce::String() : "." + juce::String(n)); };
    lfoFolder().createDirectory();
    for (int n = 1; n <= (int)std::size(damaged); ++n)
    {
        SCOPED_TRACE(n);
        const auto& bytes = damaged[n - 1];
        ASSERT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));
        ReaperApi::ShowConsoleMsg("");
        page.scripts.clear();
        send(page_events::onSaveLfoPreset, slotPayload(4));

        const auto copy = lfoFolder().getChildFile(copyName(n));
        EXPECT_EQ(sim.console(), "[Quorvel] The preset file \"" +
                                     file.getFullPathName().toStdString() +
                                     "\" could not be read and was set aside as \"" +
                                     copy.getFullPathName().toStdString() +
                                     "\"; the preset is saved in its place.\n");
        for (int kept = 1; kept <= n; ++kept)
        {
            juce::MemoryBlock content;
            ASSERT_TRUE(lfoFolder().getChildFile(copyName(kept)).loadFileAsData(content));
            EXPECT_EQ(std::string(static_cast<const char*>(content.getData()), content.getSize()),
                      damaged[kept - 1])
                << kept;
        }
        EXPECT_EQ(file.loadFileAsString(), lfo_presets::presetText(props));
        ASSERT_EQ(page.scripts.size(), 1);
        EXPECT_EQ(json_text::toString(lastBank()[4]),
                  json_text::toString(points({{0, 0, 0.5}, {0.5, 1, 0.25}})));
    }

    // Over the preset, and over the empty file of a save that found no node:
    // written, with nothing set aside or said.
    send(page_events::onSaveLfoPreset, slotPayload(5, false, "lfo-missing"));
    ASSERT_EQ(lfoFolder().getChildFile("LFO5.frul").getSize(), 0);
    ReaperApi::ShowConsoleMsg("");
    for (const int presetSlot : {4, 5})
    {
        page.scripts.clear();
        send(page_events::onSaveLfoPreset, slotPayload(presetSlot));
        EXPECT_EQ(page.scripts.size(), 1) << presetSlot;
    }
    EXPECT_EQ(sim.console(), "");
    EXPECT_EQ(lfoFolder().getChildFile("LFO5.frul").loadFileAsString(),
              lfo_presets::presetText(props));
    EXPECT_EQ(lfoFolder().findChildFiles(juce::File::findFilesAndDirectories, false).size(),
              2 + (int)std::size(damaged));
}

TEST_F(LfoPresets, TheBankTakesEachUsableFileByTheNumberAtTheEndOfItsName)
{
    const auto one = anchorsXml("<Anchor0 x=\"0.1\" y=\"0.2\" tension=\"0.3\"/>");
    const struct
    {
        const char* name;
        juce::String text;
    } files[] = {
        {"LFO07.frul", anchorsXml("<Anchor0 x=\"0.7\" y=\"1\" tension=\"0.5\"/>")},
        {"LFO31.frul", one},
        {"LFO32.frul", one},
        {"LFO-1.frul", one},
        {"LFO99999999999999999999.frul", one},
        {"favourite.frul", anchorsXml("<Anchor0 x=\"0\" y=\"0.5\"/>")}, // no tension
        {"LFO12.frul", "not xml at all"},
        {"LFO13.frul", anchorsXml("<Point x=\"1\"/>")},
        {"LFO14.frul", ""},
        {"LFO15.txt", one},
        {"LFO16.frul", anchorsXml("<Anchor0 x=\"0.25\" y=\"0.5\" tension=\"0.5\"/>"
                                  "<MorphSnapshots><Snapshot0><Anchor0 x=\"9\"/></Snapshot0>"
                                  "</MorphSnapshots><Anchor1 x=\"1\" y=\"0\" tension=\"0.75\"/>")},
    };
    for (const auto& f : files)
        writeRaw(f.name, f.text);
    lfoFolder().getChildFile("LFO20.frul").createDirectory();

    send(page_events::onGetLfoThumbs, object({{"nodeId", "ignored"}, {"isEnv", false}}));

    const auto bank = lastBank();
    ASSERT_EQ(bank.size(), 32);
    const std::map<int, juce::var> filled{
        {0, points({{0, 0.5, 0}})},
        {7, points({{0.7, 1, 0.5}})},
        {16, points({{0.25, 0.5, 0.5}, {1, 0, 0.75}})},
        {31, points({{0.1, 0.2, 0.3}})},
    };
    for (int i = 0; i < 32; ++i)
    {
        SCOPED_TRACE(i);
        const auto found = filled.find(i);
        if (found == filled.end())
            EXPECT_TRUE(bank[i].isVoid()) << json_text::toString(bank[i]);
        else
            EXPECT_EQ(json_text::toString(bank[i]), json_text::toString(found->second));
    }

    // The envelope folder is missing: 32 empty slots.
    send(page_events::onGetLfoThumbs, object({{"isEnv", true}}));
    EXPECT_EQ(json_text::toString(lastBank()), json_text::toString(juce::var(juce::Array<juce::var>(
                                                   std::vector<juce::var>(32).data(), 32))));
}

// A save stopped before the move leaves ".LFO3.frul.<hex>.tmp", which is not
// a preset file; a preset file named like the temporary files of other forms
// is the user's and fills its slot.
TEST_F(LfoPresets, AWritesLeftoverTemporaryFileFillsNoSlotAndGoesAtTheNextReadOrWrite)
{
    const auto curve = anchorsXml("<Anchor0 x=\"0.3\" y=\"0.3\" tension=\"0.3\"/>");
    const auto leftover = [&] { writeRaw(".LFO3.frul.4a5bc000000000d1.tmp", curve); };
    writeRaw("LFO3.frul", curve);
    writeRaw("notes.txt", "kept");
    writeRaw(".LFO3_temp4a5bc7.frul", anchorsXml("<Anchor0 x=\"0.7\" y=\"0.7\" tension=\"0.7\"/>"));
    leftover();

    send(page_events::onGetLfoThumbs, object({{"isEnv", false}}));
    const auto bank = lastBank();
    EXPECT_TRUE(bank[0].isVoid()) << json_text::toString(bank[0]);
    EXPECT_EQ(json_text::toString(bank[3]), json_text::toString(points({{0.3, 0.3, 0.3}})));
    EXPECT_EQ(json_text::toString(bank[7]), json_text::toString(points({{0.7, 0.7, 0.7}})));
    const auto names = [this]
    {
        juce::StringArray found;
        for (const auto& f : lfoFolder().findChildFiles(juce::File::findFiles, false))
            found.add(f.getFileName());
        found.sort(false);
        return found;
    };
    const juce::StringArray usersFiles{".LFO3_temp4a5bc7.frul", "LFO3.frul", "notes.txt"};
    EXPECT_EQ(names(), usersFiles);

    leftover();
    ASSERT_TRUE(lfo_presets::writePreset(lfoFolder().getChildFile("LFO3.frul"), props));
    EXPECT_EQ(names(), usersFiles);
}

TEST_F(LfoPresets, TwoFilesOfOneSlotGiveTheCurveOfOneOfThem)
{
    writeRaw("LFO9.frul", anchorsXml("<Anchor0 x=\"0.1\" y=\"0.1\" tension=\"0.1\"/>"));
    writeRaw("preset9.frul", anchorsXml("<Anchor0 x=\"0.9\" y=\"0.9\" tension=\"0.9\"/>"
                                        "<Anchor1 x=\"1\" y=\"1\" tension=\"1\"/>"));
    send(page_events::onGetLfoThumbs, object({{"isEnv", false}}));
    const auto entry = json_text::toString(lastBank()[9]);
    EXPECT_TRUE(entry == json_text::toString(points({{0.1, 0.1, 0.1}})) ||
                entry == json_text::toString(points({{0.9, 0.9, 0.9}, {1, 1, 1}})))
        << entry;
}

TEST_F(LfoPresets, SlotNumbersOfNames)
{
    const std::pair<const char*, int> cases[] = {
        {"LFO7", 7}, {"LFO07", 7}, {"LFO-1", -1},          {"favourite", 0},         {"ENV31", 31},
        {"a-", 0},   {"-12", -12}, {"LFO000000000005", 5}, {"LFO1234567890123", 32},
    };
    for (const auto& [name, presetSlot] : cases)
        EXPECT_EQ(lfo_presets::slotOfName(name), presetSlot) << name;
    EXPECT_EQ(lfo_presets::slotFile(presets, false, -1).getFileName(), "LFO-1.frul");
    EXPECT_EQ(lfo_presets::slotFile(juce::File(), false, 1), juce::File());
}

TEST_F(LfoPresets, LoadingReplacesPropsAndOneUndoTakesTheNodeBackWithThePagesEcho)
{
    // The node has a morph snapshot list and a setting the preset lacks.
    props.setProperty(IDs::randomY, true, nullptr);
    props.appendChild(juce::ValueTree(IDs::MorphSnapshots), nullptr);
    undoManager.clearUndoHistory();
    const auto before = lfo.toXmlString();

    writeRaw("LFO2.frul", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                          "<Whatever rate=\"1/8\" mode=\"FREE\" freeRate=\"0.75\">\r\n"
                          "  <Anchor0 x=\"0\" y=\"1\" tension=\"0.5\"/>\r\n"
                          "  <Anchor1 x=\"0.5\" y=\"0\" tension=\"0.5\"/>\r\n"
                          "  <Anchor2 x=\"1\" y=\"1\" tension=\"0.5\"/>\r\n"
                          "</Whatever>\r\n");
    page.startNewTransactionOnNextChange = false;
    send(page_events::onLfoPresetChanged, slotPayload(2));

    EXPECT_FALSE(page.structuralChangeGuard) << "the guard is put back";
    EXPECT_EQ(page.refreshes, juce::StringArray({"loadLfoPreset"}));
    EXPECT_EQ(props.getType(), IDs::Props);
    EXPECT_EQ(props.getNumProperties(), 3);
    EXPECT_EQ(props[IDs::rate].toString(), "1/8");
    EXPECT_EQ(props[IDs::freeRate].toString(), "0.75");
    EXPECT_FALSE(props.hasProperty(IDs::randomY));
    EXPECT_FALSE(props.getChildWithName(IDs::MorphSnapshots).isValid());
    EXPECT_EQ(props.getNumChildren(), 3);
    EXPECT_EQ(lfo[IDs::Text].toString(), "Wobble");

    // The page shows the preset and sends its curve back, as plain updates.
    send(page_events::onLfoShapeUpdate,
         object({{"nodeId", "lfo-a"},
                 {"anchors", points({{0, 1, 0.5}, {0.5, 0, 0.5}, {1, 1, 0.5}})},
                 {"isUndoCheckpoint", false}}));

    ASSERT_TRUE(undoManager.undo());
    EXPECT_EQ(lfo.toXmlString(), before);
    EXPECT_FALSE(undoManager.canUndo()) << "load and echo were one step";
}

TEST_F(LfoPresets, AFileThatIsNoPresetChangesNothing)
{
    writeRaw("LFO1.frul", "<Props rate=\"1/8\"><Anchor0");
    lfoFolder().getChildFile("LFO2.frul").createDirectory();
    const auto before = lfo.toXmlString();
    for (const int presetSlot : {1, 2, 3})
    {
        send(page_events::onLfoPresetChanged, slotPayload(presetSlot));
        EXPECT_EQ(lfo.toXmlString(), before) << presetSlot;
    }
    EXPECT_TRUE(page.refreshes.isEmpty());
    EXPECT_FALSE(undoManager.canUndo());
    EXPECT_FALSE(page.structuralChangeGuard);
}

// Files the XML reader refuses (not UTF-8, a document type, far too deep)
// are skipped by the bank and by a load, beside a good one.
TEST_F(LfoPresets, FilesTheReaderRefusesAreSkippedByTheBankAndTheLoad)
{
    const std::string refused[] = {
        std::string("<Props><Anchor0\xff>"),
        "<!DOCTYPE P [<!ENTITY a \"&a;&a;\">]><Props rate=\"&a;\"><Anchor0 x=\"1\"/></Props>",
        "<Props>" + juce::String::repeatedString("<Anchor0>", 50000).toStdString() +
            juce::String::repeatedString("</Anchor0>", 50000).toStdString() + "</Props>",
        "<Props><Anchor0 x=\"1\" base64:x=\"999999.AA\"/></Props>",
    };
    lfoFolder().createDirectory();
    for (int i = 0; i < (int)std::size(refused); ++i)
        ASSERT_TRUE(lfoFolder()
                        .getChildFile("LFO" + juce::String(i) + ".frul")
                        .replaceWithData(refused[i].data(), refused[i].size()));
    writeRaw("LFO9.frul", anchorsXml("<Anchor0 x=\"0.5\" y=\"1\" tension=\"0\"/>"));

    send(page_events::onGetLfoThumbs, object({{"isEnv", false}}));
    const auto bank = lastBank();
    ASSERT_EQ(bank.size(), 32);
    for (int i = 0; i < (int)std::size(refused); ++i)
        EXPECT_TRUE(bank[i].isVoid()) << i;
    EXPECT_EQ(json_text::toString(bank[9]), json_text::toString(points({{0.5, 1, 0}})));

    const auto before = lfo.toXmlString();
    for (int i = 0; i < (int)std::size(refused); ++i)
    {
        send(page_events::onLfoPresetChanged, slotPayload(i));
        EXPECT_EQ(lfo.toXmlString(), before) << i;
    }
    EXPECT_FALSE(undoManager.canUndo());
}

TEST_F(LfoPresets, DeletingRemovesTheSlotFileAndAlwaysSendsTheBank)
{
    send(page_events::onSaveLfoPreset, slotPayload(8));
    ASSERT_TRUE(lfoFolder().getChildFile("LFO8.frul").existsAsFile());
    page.scripts.clear();

    send(page_events::onDeleteLfoPreset, object({{"slotIndex", 8}, {"isEnv", false}}));
    EXPECT_FALSE(lfoFolder().getChildFile("LFO8.frul").exists());
    ASSERT_EQ(page.scripts.size(), 1);
    EXPECT_TRUE(lastBank()[8].isVoid());

    send(page_events::onDeleteLfoPreset, object({{"slotIndex", 8}, {"isEnv", true}}));
    EXPECT_EQ(page.scripts.size(), 2) << "nothing to delete, the bank still goes out";
    EXPECT_TRUE(envFolder().isDirectory());
}

// A preset's number that does not read as a finite number loads as absent,
// and so do raw bytes of none; a text that reads as no finite number stays.
TEST_F(LfoPresets, NumbersThatAreNotFiniteLoadAsAbsent)
{
    writeRaw("LFO4.frul",
             "<Props freeRate=\"nan\" rate=\"inf\" envLength=\"1e999\" "
             "base64:Data=\"0.\"><Anchor0 x=\"0\" y=\"-inf\" tension=\"0.5\"/></Props>");
    send(page_events::onLfoPresetChanged, slotPayload(4));

    EXPECT_FALSE(props.hasProperty(IDs::freeRate));
    EXPECT_FALSE(props.hasProperty(IDs::envLength));
    EXPECT_FALSE(props.hasProperty("Data"));
    EXPECT_EQ(props[IDs::rate].toString(), "inf");
    ASSERT_EQ(props.getNumChildren(), 1);
    EXPECT_FALSE(props.getChild(0).hasProperty(IDs::y));
    EXPECT_EQ(props.getChild(0)[IDs::tension].toString(), "0.5");
}

// An exponent too long for the framework's reading reads as the number it
// writes: beyond the double range left out as "1e999" is (the node keeps no
// rate from the file), below it as the library's zero; the bank's curve
// reads the same numbers.
TEST_F(LfoPresets, NumbersWithExponentsOfAnyLengthLoadAsTheyRead)
{
    // A file as it was found: every exponent beyond 32 bits.
    const juce::String found = "<Props rate=\"1/4\" freeRate=\"1e99999999999\">"
                               "<Anchor0 x=\"0\" y=\"0\" tension=\"0\"/></Props>";
    ASSERT_EQ(found.getNumBytesAsUTF8(), 85u);
    const auto loaded = lfo_presets::readPresetText(found.toStdString());
    ASSERT_TRUE(loaded.isValid());
    EXPECT_FALSE(loaded.hasProperty(IDs::freeRate));
    EXPECT_EQ(loaded.getChild(0)[IDs::x].toString(), "0");

    writeRaw("LFO4.frul", "<Props rate=\"1/4\" freeRate=\"2e4294967296\" "
                          "envLength=\"1e-99999999999\"><Anchor0 x=\"0e99999999999\" y=\"1\" "
                          "tension=\"-1e99999999999\"/></Props>");
    send(page_events::onLfoPresetChanged, slotPayload(4));

    EXPECT_FALSE(props.hasProperty(IDs::freeRate));
    // Read as zero, and as an envelope's length held to the shortest.
    EXPECT_EQ(props[IDs::envLength].toString(), "0.125");
    ASSERT_EQ(props.getNumChildren(), 1);
    const auto point = props.getChild(0);
    EXPECT_EQ(point[IDs::x].toString(), "0e+00");
    EXPECT_EQ(point[IDs::y].toString(), "1");
    EXPECT_FALSE(point.hasProperty(IDs::tension));

    const auto curve = lfo_presets::bank(lfoFolder())[4];
    ASSERT_EQ(curve.size(), 1);
    EXPECT_EQ(static_cast<double>(curve[0]["x"]), 0.0);
    EXPECT_EQ(static_cast<double>(curve[0]["y"]), 1.0);
    EXPECT_EQ(static_cast<double>(curve[0]["tension"]), -std::numeric_limits<double>::infinity());
}
