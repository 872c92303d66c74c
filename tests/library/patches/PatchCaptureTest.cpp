// Capturing chosen graph nodes as patch text: the copies and their order,
// what each copy loses and gains, the origin, comment members and the track
// records with their nesting.

#include "PatchProject.h"

#include "binding/ScopedUnbind.h"
#include "editing/library/patches/PatchCapture.h"

#include <gtest/gtest.h>

namespace
{
// Gives the tests a project with one folder, and reads captured text back as a tree so that they
// can check its structure.
class PatchCapture : public PatchProject
{
protected:
    // Tracks: 0 Synth opens a folder, 1 Bus inside, 2 "Lead" closes it, 3
    // unnamed at the top level.
    PatchCapture()
    {
        // The tracks have to exist before they can be named or given a folder depth.
        growProjectTo(4);
        // REAPER uses one function to read and write the name, hence the writable pointer; the
        // final true makes it a write.
        ReaperApi::GetSetMediaTrackInfo_String(track(2), "P_NAME", const_cast<char*>("Lead"), true);
        // I_FOLDERDEPTH is a change that applies to the tracks after this one. Adding up 1, 0, -1,
        // 0 gives tracks 0 to 3 the levels 0, 1, 1, 0, the source of the nest levels expected
        // below.
        setInfo(synth, "I_FOLDERDEPTH", 1);
        setInfo(track(2), "I_FOLDERDEPTH", -1);
    }

    juce::ValueTree capture(const juce::StringArray& ids)
    {
        const auto text = capturePatch(page.root, ids);
        auto xml = juce::parseXML(text);
        EXPECT_NE(xml, nullptr) << text;
        // On unreadable text the invalid tree lets the caller's lookups return empty values, so
        // the test reports failures and does not crash.
        return xml != nullptr ? juce::ValueTree::fromXml(*xml) : juce::ValueTree{};
    }

    // Keeps child order and repeats, so one comparison checks which children exist, how many and
    // in what order.
    static juce::StringArray typesOf(const juce::ValueTree& tree)
    {
        juce::StringArray types;
        for (const auto& child : tree)
            types.add(child.getType().toString());
        return types;
    }
};

// A missing property also gives "", so an empty result does not prove that the property is there.
juce::String textOf(const juce::ValueTree& node, const juce::Identifier& property)
{
    return node[property].toString();
}
} // namespace

TEST_F(PatchCapture, CopiesChosenNodesWithTheirTypesOriginAndTracks)
{
    auto macro2 = addNode(macros(), "Macro2", "macro-2");
    macro2.setProperty("MidiCC", 7, nullptr);
    macro2.setProperty("MidiChannel", 2, nullptr);
    patch_builder::at(macro2, 100, 500);
    auto link = addNode(macro2, "Param1", "control-a");
    // Never chosen by id: it reaches the patch only because it belongs to the chosen box
    // "comment-a".
    auto lfo = addNode(macros(), "LFO1", "lfo-1");
    lfo.setProperty(IDs::ParentComment, "comment-a", nullptr);
    patch_builder::at(lfo, 20, 20);
    // The slot is set at two depths, on Props and on the anchor inside it, to show how far down
    // capture clears it.
    juce::ValueTree props{IDs::Props};
    juce::ValueTree anchor{"Anchor0"};
    anchor.setProperty(IDs::selected_slot, "slot-x", nullptr);
    props.setProperty(IDs::selected_slot, "slot-x", nullptr);
    props.appendChild(anchor, nullptr);
    lfo.appendChild(props, nullptr);
    auto comment = addNode(comments(), "Comment", "comment-a");
    comment.setProperty(IDs::selected_slot, "slot-x", nullptr);
    patch_builder::at(comment, 300, 200);

    // Sits on the track inside the folder, so its record should have nest level 1.
    auto onBus = addKnob("knob-1", 0, 1, indexOf(bus));
    patch_builder::at(onBus, 400, 900);
    // This knob and the next share track 3, which must still give a single track record.
    addKnob("knob-2", -1, 0, 3);
    addKnob("knob-3", 0, 2, 3);
    auto onTake = addKnob("knob-4", 0, 0);
    // The Item property makes this a knob on a take, which is copied like the others but adds no
    // track record.
    onTake.setProperty(IDs::Item, 0, nullptr);
    // Stays out of the request, so neither this knob nor a record for track 2 may appear.
    addKnob("knob-unchosen", 0, 3, 2);
    // Taken after the last change to the graph, for comparison once capture has run.
    const auto before = page.root.toXmlString();

    // The ids come in no useful order, with one unknown and one given twice: neither may cause an
    // error or a second copy.
    const auto text = capturePatch(page.root, {"knob-4", "knob-3", "comment-a", "knob-2", "knob-1",
                                               "macro-2", "nothing", "macro-2"});
    // Checked on the raw text, since the parsed tree no longer has the XML header or its line
    // breaks.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Patch"));
    EXPECT_EQ(page.root.toXmlString(), before) << "the graph is only read";
    EXPECT_EQ(steps().size(), 0);

    const auto patch = capture(
        {"knob-4", "knob-3", "comment-a", "knob-2", "knob-1", "macro-2", "nothing", "macro-2"});
    EXPECT_EQ(typesOf(patch),
              juce::StringArray({"PatchMacros", "PatchParams", "PatchTracks", "PatchComments"}));
    // The smallest x is the macro's 100 and the smallest y the comment's 200, so the origin is a
    // point where no node stands. Counting the boxed LFO would have given 20 and 20.
    EXPECT_EQ(static_cast<double>(patch[IDs::originX]), 100.0) << "per axis, boxed LFO ignored";
    EXPECT_EQ(static_cast<double>(patch[IDs::originY]), 200.0);

    const auto patchMacros = patch.getChildWithName(IDs::PatchMacros);
    EXPECT_EQ(typesOf(patchMacros), juce::StringArray({"Macro2", "LFO1"}))
        << "tree order; the box brings its LFO";
    const auto macroCopy = patchMacros.getChild(0);
    EXPECT_EQ(textOf(macroCopy, IDs::originalTag), "Macro2");
    // Being last shows that the tag was added after the properties copied from the node.
    EXPECT_EQ(macroCopy.getPropertyName(macroCopy.getNumProperties() - 1), IDs::originalTag);
    // Values read back from XML are strings, so numbers are cast before they are compared.
    EXPECT_EQ(static_cast<int>(macroCopy["MidiCC"]), 7);
    EXPECT_FALSE(macroCopy.hasProperty(IDs::selected_slot));
    EXPECT_TRUE(macroCopy.getChildWithName("Param1").isValid());
    EXPECT_FALSE(macroCopy.getChildWithName("Param1").hasProperty(IDs::selected_slot));
    // Only the copied node itself is tagged; its direct children lose their slot but gain nothing.
    EXPECT_FALSE(macroCopy.getChildWithName("Param1").hasProperty(IDs::originalTag));
    const auto lfoCopy = patchMacros.getChild(1);
    EXPECT_EQ(textOf(lfoCopy, IDs::ParentComment), "comment-a");
    EXPECT_EQ(static_cast<int>(lfoCopy[IDs::X]), 20) << "relative to its box";
    EXPECT_FALSE(lfoCopy.getChildWithName(IDs::Props).hasProperty(IDs::selected_slot));
    EXPECT_EQ(textOf(lfoCopy.getChildWithName(IDs::Props).getChild(0), IDs::selected_slot),
              "slot-x")
        << "grandchildren keep their slot";
    (void)link;

    const auto patchParams = patch.getChildWithName(IDs::PatchParams);
    // The knobs were requested from last to first, yet the copies follow the order of the graph.
    EXPECT_EQ(typesOf(patchParams), juce::StringArray({"Param1", "Param2", "Param3", "Param4"}));
    EXPECT_FALSE(patchParams.getChild(0).hasProperty(IDs::selected_slot));
    EXPECT_EQ(textOf(patchParams.getChild(0), IDs::originalTag), "Param1");

    const auto tracks = patch.getChildWithName(IDs::PatchTracks);
    // Stops the test here if the count is wrong, as the checks below go by position.
    ASSERT_EQ(tracks.getNumChildren(), 2) << "one record per track; the take's track is not one";
    EXPECT_EQ(static_cast<int>(tracks.getChild(0)[IDs::origIndex]), 1);
    EXPECT_EQ(static_cast<int>(tracks.getChild(0)[IDs::nestLevel]), 1);
    EXPECT_EQ(textOf(tracks.getChild(0), IDs::trackName), "Bus");
    EXPECT_EQ(static_cast<int>(tracks.getChild(1)[IDs::origIndex]), 3);
    // Track 2 closes the folder, so the track after it is back at the top level.
    EXPECT_EQ(static_cast<int>(tracks.getChild(1)[IDs::nestLevel]), 0);
    EXPECT_EQ(textOf(tracks.getChild(1), IDs::trackName), "");

    const auto patchComments = patch.getChildWithName(IDs::PatchComments);
    ASSERT_EQ(patchComments.getNumChildren(), 1);
    EXPECT_EQ(textOf(patchComments.getChild(0), IDs::originalTag), "Comment");
    EXPECT_FALSE(patchComments.getChild(0).hasProperty(IDs::selected_slot));
}

TEST_F(PatchCapture, AChosenBoxBringsItsMembersAndAloneGivesTheOrigin)
{
    auto comment = addNode(comments(), "Comment", "comment-a");
    patch_builder::at(comment, 600, 800);
    // Its position is relative to the box. If members counted, they would pull the origin far from
    // the box's 600 and 800.
    auto inside = addNode(macros(), "Macro2", "macro-2");
    inside.setProperty(IDs::ParentComment, "comment-a", nullptr);
    patch_builder::at(inside, 10, 20);
    addNode(inside, "Param1", "control-a");
    auto knob = addKnob("knob-1", 0, 0);
    knob.setProperty(IDs::ParentComment, "comment-a", nullptr);
    patch_builder::at(knob, 0, 0);

    auto patch = capture({"comment-a"});
    EXPECT_EQ(typesOf(patch.getChildWithName(IDs::PatchMacros)), juce::StringArray({"Macro2"}));
    // The one entry is the knob. The macro's own Param1 child stays inside the macro's copy and is
    // not listed here.
    EXPECT_EQ(typesOf(patch.getChildWithName(IDs::PatchParams)), juce::StringArray({"Param1"}));
    EXPECT_EQ(static_cast<double>(patch[IDs::originX]), 600.0);
    EXPECT_EQ(static_cast<double>(patch[IDs::originY]), 800.0);

    // With no unboxed node among those chosen, the origin falls back to 0 on both axes and does
    // not take the member's 10 and 20.
    patch = capture({"macro-2"});
    EXPECT_EQ(static_cast<double>(patch[IDs::originX]), 0.0) << "a boxed node alone counts nothing";
    EXPECT_EQ(static_cast<double>(patch[IDs::originY]), 0.0);
}

TEST_F(PatchCapture, NoTrackRecordsWithoutKnobsOnTracksOrWithoutReaper)
{
    auto onTake = addKnob("knob-take", 0, 0);
    onTake.setProperty(IDs::Item, 0, nullptr);
    addKnob("knob-1", 0, 0);

    // With nothing chosen the three node groups are still written, though empty; only PatchTracks
    // is left out when it has no records.
    auto patch = capture({});
    EXPECT_DOUBLE_EQ(static_cast<double>(patch[IDs::originX]), 0.0);
    EXPECT_EQ(typesOf(patch), juce::StringArray({"PatchMacros", "PatchParams", "PatchComments"}));
    EXPECT_EQ(patch.getChildWithName(IDs::PatchParams).getNumChildren(), 0);

    patch = capture({"knob-take"});
    EXPECT_EQ(patch.getChildWithName(IDs::PatchParams).getNumChildren(), 1);
    EXPECT_FALSE(patch.getChildWithName(IDs::PatchTracks).isValid()) << "only take knobs";

    // Without this function the folder depths cannot be read. It is unbound only now, so the
    // earlier missing records are due to the take knob alone.
    ScopedUnbind noDepth(reaper_api::index::GetMediaTrackInfo_Value);
    patch = capture({"knob-1"});
    // The knob is still captured, so a missing REAPER function costs the patch its track records
    // and not its nodes.
    EXPECT_EQ(patch.getChildWithName(IDs::PatchParams).getNumChildren(), 1);
    EXPECT_FALSE(patch.getChildWithName(IDs::PatchTracks).isValid()) << "REAPER lacks a function";
}
