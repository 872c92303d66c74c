// Importing a patch's nodes: fresh types and ids, links that follow their
// imported targets, comment boxes with their members, placement at the drop
// point, the single undo step, a captured selection loaded back onto other
// tracks (not onto the original's, which its knobs' identity names), and patch
// text that is refused with nothing changed.

#include "PatchProject.h"

#include "editing/library/patches/PatchCapture.h"
#include "support/StateTrees.h"

#include <gtest/gtest.h>

namespace
{
using namespace patch_builder;

// A missing X or Y converts to 0, so a node without a position reads as (0, 0) here. Where the
// absence itself matters, check hasProperty instead.
juce::Point<int> positionOf(const juce::ValueTree& node)
{
    return {static_cast<int>(node[IDs::X]), static_cast<int>(node[IDs::Y])};
}

// Accepts the prefix followed by exactly 32 lowercase hex digits. The hand-written ids of these
// tests, such as "macro-a", leave far fewer characters after the prefix, so an id carried over
// from the patch fails the check.
bool isFreshId(const juce::String& id, const juce::String& prefix)
{
    // Gives an empty string when the prefix does not occur, so the length check fails in that case
    // too.
    const auto hex = id.fromFirstOccurrenceOf(prefix, false, false);
    return id.startsWith(prefix) && hex.length() == 32 && hex.containsOnly("0123456789abcdef");
}

// Adds the envelope builder to the shared project fixture; the graph, the tracks and the load
// helpers come from PatchProject.
class PatchImport : public PatchProject
{
protected:
    // Builds an LFO-typed copy whose Props child holds a single anchor. The anchor lets a test
    // tell that the subtree below Props came through the load, not just the node's own properties.
    juce::ValueTree envelope(const juce::String& type, const juce::String& id)
    {
        auto node = copy(type, id);
        auto props = state_trees::modulatorProps(true, {});
        props.appendChild(state_trees::element("Anchor0", {{"x", 0.25}}), nullptr);
        node.appendChild(props, nullptr);
        return node;
    }
};
} // namespace

// Loads the same source three times into different graphs. The first load meets Macro1 and LFO1,
// the second an empty macro tree, and the third the knobs that the first two left behind, so the
// numbering is seen with and without types in use.
TEST_F(PatchImport, MacrosLfosAndKnobsTakeTheFirstFreeTypesAndFreshIds)
{
    addNode(macros(), "LFO1", "lfo-1");
    // The controller mapping is set on the copy itself, so its absence after the load shows that
    // the import drops it.
    auto learned = copy("Macro3", "macro-a");
    learned.setProperty("MidiCC", 7, nullptr);
    learned.setProperty("MidiChannel", 1, nullptr);
    const auto source = patchOf({learned, envelope("LFO4", "lfo-b"), copy("Macro5", "macro-c")},
                                {knob("Param3", 0, 0)});

    ASSERT_TRUE(load(source).wasOk());
    // The added nodes keep the order of the patch: Macro3, LFO4 and Macro5 become Macro2, LFO2 and
    // Macro3. The number in the old tag plays no part, and macros and LFOs count separately.
    auto added = lastChildren(macros(), 3);
    EXPECT_EQ(state_trees::typesOf(added), juce::StringArray({"Macro2", "LFO2", "Macro3"}))
        << "Macro1 and LFO1 are taken; the second macro sees the first's type";
    EXPECT_TRUE(isFreshId(added[0]["id"], "macro-"));
    EXPECT_TRUE(isFreshId(added[1]["id"], "lfo-")) << "an envelope is an LFO node";
    EXPECT_EQ(added[1].getChildWithName(IDs::Props)[IDs::nodeMode].toString(), "ENV");
    EXPECT_EQ(added[1].getChildWithName(IDs::Props).getNumChildren(), 1);
    EXPECT_FALSE(added[0].hasProperty("MidiCC")) << "a learned controller stays with the original";
    EXPECT_FALSE(added[0].hasProperty("MidiChannel"));
    EXPECT_FALSE(added[0].hasProperty(IDs::originalTag));
    EXPECT_EQ(added[0][IDs::selected_slot], page.root[IDs::selected_slot]);
    // Kept as strings, because the nodes themselves are removed from the graph before the next
    // load.
    juce::StringArray firstIds;
    for (const auto& node : added)
        firstIds.add(node["id"].toString());

    // This also takes the project's own Macro1 away, so numbering starts at 1 again. The knobs
    // stay in place, which is what the check after the third load builds on.
    macros().removeAllChildren(nullptr);
    ASSERT_TRUE(load(source).wasOk());
    added = lastChildren(macros(), 3);
    EXPECT_EQ(state_trees::typesOf(added), juce::StringArray({"Macro1", "LFO1", "Macro2"}))
        << "empty graph";
    for (const auto& node : added)
        EXPECT_FALSE(firstIds.contains(node["id"].toString())) << "every load mints new ids";

    // Each load adds one knob tagged Param3. The first finds the tag free, the second appends 2 to
    // the whole tag and gets Param32, and the third finds that taken as well and gets Param33.
    ASSERT_TRUE(load(source).wasOk());
    EXPECT_EQ(state_trees::typesOf(lastChildren(params(), 3)),
              juce::StringArray({"Param3", "Param32", "Param33"}));
    for (const auto& knob : lastChildren(params(), 3))
        EXPECT_TRUE(isFreshId(knob["id"], "knob-"));
}

namespace
{
// The types a load gives, worked out one copy at a time against every type
// in use: a macro or LFO the smallest free number, a knob its tag or, when
// that is taken, its tag and the smallest free number from 2.
juce::StringArray typesMintedOneByOne(juce::StringArray inUse, const juce::StringArray& tags,
                                      bool knobs)
{
    juce::StringArray minted;
    for (const auto& tag : tags)
    {
        // For a knob the whole tag is the stem, digits included, so Param12 continues with
        // Param122. For the others the number is cut off: LFO5 gives LFO, and a tag that does not
        // start with LFO counts as a macro.
        const juce::String stem = knobs ? tag : tag.startsWith("LFO") ? "LFO" : "Macro";
        auto type = knobs ? tag : stem + "1";
        // With Macro1, Macro3 and Macro4 in use, a first macro gets Macro2 and the next one
        // Macro5. For macros and LFOs the loop starts at 1 and builds the first candidate once
        // more, which leaves the result unchanged.
        for (int n = knobs ? 2 : 1; inUse.contains(type); ++n)
            type = stem + juce::String(n);
        inUse.add(type);
        minted.add(type);
    }
    return minted;
}
} // namespace

// Several hundred nodes onto a graph whose types leave gaps, with knob tags
// that are also another tag followed by a number: each takes the type
// working through the copies one by one gives, and no two share one.
TEST_F(PatchImport, AManyNodeLoadMintsTheTypesOneByOneWouldGiveAllDistinct)
{
    // Macro1 is the project's own.
    for (const auto& type : {"Macro3", "Macro4", "LFO2", "Macro40"})
        addNode(macros(), type,
                juce::String(type).startsWith("LFO") ? "lfo-2" : "macro-" + juce::String(type));
    // Param12 and Param14 are also what Param1 would become with 2 or 4 appended. The first copy
    // tagged Param1 therefore passes over Param12 and gets Param13, and the second passes over
    // Param14 and gets Param15.
    for (const auto& type : {"Param1", "Param12", "Param14", "Param3"})
        addNode(params(), type, "knob-" + juce::String(type));
    // Taken before the load, since afterwards the tree also holds the imported knobs and the
    // reference would start from the wrong set.
    juce::StringArray knobsInUse;
    for (const auto& knob : params())
        knobsInUse.add(knob.getType().toString());

    juce::StringArray macroTags, knobTags;
    std::vector<juce::ValueTree> macroCopies, knobCopies;
    // Numbered types of one stem run into those of another. The nineteenth copy of Param1 comes to
    // numbers 22 to 29, but Param122 to Param129 already went to copies of Param12, so it gets
    // Param130, right after Param121.
    const juce::StringArray knobStems{"Param1", "Param12", "Param2", "Param3"};
    for (int i = 0; i < 300; ++i)
    {
        // Every third copy is an LFO whose tag repeats with the numbers 1 to 7, so many share a
        // tag. The macro tags in between are distinct and ascending, with gaps where the LFOs
        // stand.
        macroTags.add(i % 3 == 0 ? "LFO" + juce::String(i % 7 + 1) : "Macro" + juce::String(i));
        macroCopies.push_back(copy(macroTags[i], "copy-" + juce::String(i)));
        knobTags.add(knobStems[i % knobStems.size()]);
        knobCopies.push_back(knob(knobTags[i], 0, 0));
        // The tags repeat, so each copy needs an id of its own to be told apart within the patch.
        knobCopies.back().setProperty("id", "knob-copy-" + juce::String(i), nullptr);
    }
    juce::StringArray macrosInUse;
    for (const auto& node : macros())
        macrosInUse.add(node.getType().toString());

    ASSERT_TRUE(load(patchOf(macroCopies, knobCopies)).wasOk());
    const auto macroTypes = state_trees::typesOf(lastChildren(macros(), 300));
    const auto knobTypes = state_trees::typesOf(lastChildren(params(), 300));
    EXPECT_EQ(macroTypes, typesMintedOneByOne(macrosInUse, macroTags, false));
    EXPECT_EQ(knobTypes, typesMintedOneByOne(knobsInUse, knobTags, true));
    // The pointer tells which list of types in use belongs to the types being checked. With both
    // joined, a shrinking count shows a clash among the copies as well as one with a type that was
    // there before.
    for (const auto* types : {&macroTypes, &knobTypes})
    {
        auto all = *types;
        // The types in use join the new ones so that a copy taking an existing node's type counts
        // as a duplicate.
        all.addArray(types == &macroTypes ? macrosInUse : knobsInUse);
        const int count = all.size();
        all.removeDuplicates(false);
        EXPECT_EQ(all.size(), count) << "no type taken twice";
    }
}

// An entry's type names what it drives, and entries with the same id form one link with several
// targets. The import renames both nodes and ids, so types, ids and the target property must all
// change together.
TEST_F(PatchImport, LinksFollowTheirImportedTargetsAsOneLinkEach)
{
    auto source = copy("Macro1", "macro-a");
    auto towardKnob = entry("Param3", "control-a");
    towardKnob.setProperty("target", "knob-param3", nullptr);
    source.appendChild(towardKnob, nullptr);
    // The project's Macro1 pushes the source to Macro2 and its target to Macro3. Left as it is,
    // this entry would point at the source's own new type.
    source.appendChild(entry("Macro2", "control-a"), nullptr); // the same link, a second target
    source.appendChild(entry("Param9", "control-b"), nullptr); // a knob gone from the graph
    // This entry and the next one have no source node around them. They sit beside the macros and,
    // like the copied nodes there, carry their type in the original tag.
    auto freeEntry = entry("UnAssigned", "control-c");
    freeEntry.setProperty(IDs::originalTag, "UnAssigned", nullptr);
    auto freeToKnob = entry("Param3", "control-d");
    freeToKnob.setProperty(IDs::originalTag, "Param3", nullptr);
    auto knobCopy = knob("Param3", 0, 0);
    addKnob("knob-existing", 0, 1); // Param1 here; the patch's Param3 stays Param3

    ASSERT_TRUE(
        load(patchOf({source, copy("Macro2", "macro-b"), freeEntry, freeToKnob}, {knobCopy}))
            .wasOk());
    const auto added = lastChildren(macros(), 4);
    EXPECT_EQ(state_trees::typesOf(added),
              juce::StringArray({"Macro2", "Macro3", "UnAssigned", "Param3"}))
        << "entries that stand alone stay links without a source";
    // The newest knob is the last child; the existing one comes before it.
    const auto importedKnob = params().getChild(params().getNumChildren() - 1);
    ASSERT_EQ(importedKnob.getType().toString(), "Param3");

    const auto entries = added[0];
    ASSERT_EQ(entries.getNumChildren(), 3);
    EXPECT_EQ(entries.getChild(0).getType(), importedKnob.getType());
    EXPECT_EQ(entries.getChild(1).getType().toString(), "Macro3") << "follows the copied macro";
    EXPECT_EQ(entries.getChild(2).getType().toString(), "UnAssigned")
        << "its knob is neither in the patch nor in the graph";
    EXPECT_EQ(entries.getChild(0)["id"], entries.getChild(1)["id"]) << "one link, one id";
    EXPECT_TRUE(isFreshId(entries.getChild(0)["id"], "control-"));
    // control-a and control-b were separate links in the patch, so they must not end up sharing an
    // id.
    EXPECT_NE(entries.getChild(0)["id"], entries.getChild(2)["id"]);
    EXPECT_EQ(entries.getChild(0)["target"], importedKnob["id"])
        << "names the knob by the id it ended with";
    EXPECT_TRUE(isFreshId(added[2]["id"], "control-"));
    EXPECT_FALSE(added[2].hasProperty(IDs::originalTag));
    EXPECT_EQ(added[3].getType(), importedKnob.getType());
    EXPECT_EQ(static_cast<int>(importedKnob[IDs::Track]), 2) << "on-track, nothing selected: new";
}

// An entry whose target is in the graph but not in the patch drives that
// target; one whose target is in neither (gone before the paste, a clear of
// the canvas among the ways) drives nothing: typed after its old target, it
// would take the node made later with that type for its target, and the
// removal of that node, its add undone among the ways, would take the entry
// along.
TEST_F(PatchImport, AnEntryWhoseTargetIsGoneIsUnassignedAndNoNewNodeTakesIt)
{
    // Gives control-a one target that exists in the graph, so the entry toward Param7 can go
    // without leaving the link empty.
    addKnob("knob-existing", 0, 1); // Param1
    auto source = copy("Macro4", "macro-a");
    source.appendChild(entry("Param1", "control-a"), nullptr);
    source.appendChild(entry("Param7", "control-a"), nullptr); // the same link, a gone knob
    source.appendChild(entry("LFO3", "control-b"), nullptr);   // alone, a gone LFO
    auto loose = entry("Param7", "control-c");
    loose.setProperty(IDs::originalTag, "Param7", nullptr);
    // A destination on an entry that drives nothing would have no meaning, so the checks below
    // expect it to be cleared together with the target.
    loose.setProperty(IDs::destProp, "freeRate", nullptr);

    ASSERT_TRUE(load(patchOf({source, loose}, {})).wasOk());
    const auto added = lastChildren(macros(), 2);
    // Three entries became two. Param7 is dropped because its link still has Param1, while LFO3
    // was the sole entry of its link and stays as UnAssigned.
    EXPECT_EQ(state_trees::typesOf({added[0].getChild(0), added[0].getChild(1)}),
              juce::StringArray({"Param1", "UnAssigned"}))
        << "the entry toward the gone knob goes, the link keeps its knob in the graph";
    EXPECT_EQ(added[0].getNumChildren(), 2);
    for (const auto& unassigned : {added[0].getChild(1), added[1]})
    {
        EXPECT_EQ(unassigned.getType().toString(), "UnAssigned");
        EXPECT_EQ(unassigned[IDs::Text].toString(), "");
        EXPECT_FALSE(unassigned.hasProperty(IDs::destProp));
        EXPECT_TRUE(isFreshId(unassigned["id"], "control-"));
    }

    // Stands in for knobs and an LFO made after the paste, up to the types the patch's entries
    // once named. Value tree listeners hear of these changes even without an undo manager.
    for (int n = 2; n <= 7; ++n)
        params().appendChild(juce::ValueTree("Param" + juce::String(n)), nullptr);
    macros().appendChild(juce::ValueTree("LFO3"), nullptr);
    // Taken after LFO3 is added, so any difference found later comes from the removal of Param7
    // alone.
    const auto macrosNow = macros().toXmlString();
    params().removeChild(params().getChildWithName("Param7"), nullptr);
    EXPECT_EQ(macros().toXmlString(), macrosNow)
        << "a knob of the gone knob's type takes no pasted entry along as it goes";
}

// The offset a link keeps in an envelope's stage is in that envelope's
// stage: a copied envelope brings it along, one left in the graph never took
// the new link's, so a link toward it starts without one.
TEST_F(PatchImport, ALinkOntoAStageKeepsItsOffsetOnlyTowardTheEnvelopeCopiedWithIt)
{
    // This LFO holds type LFO1, so the copied LFO4 becomes LFO2. The two links therefore lead to
    // different envelopes, one from the patch and one from the graph.
    addNode(macros(), "LFO1", "lfo-here");
    // Both links are built alike, with the same stage and the same offset, so the different
    // outcome can only come from where the target lives.
    const auto towardAttack =
        [](const juce::String& targetType, const juce::String& target, const juce::String& linkId)
    {
        auto link = entry(targetType, linkId);
        link.setProperty(IDs::target, target, nullptr);
        link.setProperty(IDs::destProp, "envAttack", nullptr);
        link.setProperty(IDs::StageOffset, 0.2, nullptr);
        return link;
    };
    auto source = copy("Macro2", "macro-a");
    source.appendChild(towardAttack("LFO4", "lfo-b", "control-a"), nullptr);
    source.appendChild(towardAttack("LFO1", "lfo-here", "control-b"), nullptr);

    ASSERT_TRUE(load(patchOf({source, envelope("LFO4", "lfo-b")}, {})).wasOk());
    const auto added = lastChildren(macros(), 2);
    const auto entries = added[0];
    ASSERT_EQ(entries.getNumChildren(), 2);
    EXPECT_EQ(entries.getChild(0)[IDs::target], added[1]["id"]);
    EXPECT_EQ(static_cast<double>(entries.getChild(0)[IDs::StageOffset]), 0.2)
        << "the copied envelope's stage holds it";
    EXPECT_EQ(entries.getChild(1)[IDs::target].toString(), "lfo-here");
    EXPECT_FALSE(entries.getChild(1).hasProperty(IDs::StageOffset))
        << "the envelope in the graph never took it";
    // Only the offset is dropped; the link still drives the attack stage of the envelope in the
    // graph.
    EXPECT_EQ(entries.getChild(1)[IDs::destProp].toString(), "envAttack");
}

// Positions outside a box move by drop point minus origin, here (1000, 1000) - (100, 200) = (900,
// 800), so the box at (500, 600) lands at (1400, 1400). Members of a copied box hold positions
// relative to it and must not be shifted, or they would move twice.
TEST_F(PatchImport, CommentBoxesKeepTheirMembersAndEverythingElseLandsAtTheDropPoint)
{
    addNode(comments(), "Comment", "comment-existing");
    Contents contents;
    contents.originX = 100;
    contents.originY = 200;
    auto boxed = at(copy("Macro7", "macro-boxed"), 10, 20);
    boxed.setProperty(IDs::ParentComment, "comment-a", nullptr);
    // Names a box that is not part of the patch. Keeping the reference would tie the node to a box
    // the load does not bring.
    auto orphan = at(copy("Macro8", "macro-orphan"), 30, 40);
    orphan.setProperty(IDs::ParentComment, "comment-elsewhere", nullptr);
    auto boxedKnob = at(knob("Param5", 0, -1), 0, 220);
    boxedKnob.setProperty(IDs::ParentComment, "comment-a", nullptr);
    contents.macros = {at(copy("Macro6", "macro-free"), 300, 200), boxed, orphan};
    contents.knobs = {boxedKnob, knob("Param6", 0, -1)};
    contents.comments = {at(copy("Comment", "comment-a"), 500, 600),
                         at(copy("Comment", "comment-b"), 100, 200)};

    ASSERT_TRUE(load(patch(contents), 1000, 1000).wasOk());
    const auto added = lastChildren(comments(), 2);
    // The box already in the graph has the plain type Comment, which takes no number, so counting
    // starts at 1.
    EXPECT_EQ(state_trees::typesOf(added), juce::StringArray({"Comment1", "Comment2"}));
    EXPECT_TRUE(isFreshId(added[0]["id"], "comment-"));
    EXPECT_EQ(added[0][IDs::selected_slot], page.root[IDs::selected_slot]);
    EXPECT_EQ(static_cast<int>(added[0][IDs::X]), 1400);
    EXPECT_EQ(static_cast<int>(added[0][IDs::Y]), 1400);

    const auto nodes = lastChildren(macros(), 3);
    EXPECT_EQ(static_cast<int>(nodes[0][IDs::X]), 1200)
        << "(300, 200) from (100, 200) at (1000, 1000)";
    EXPECT_EQ(static_cast<int>(nodes[0][IDs::Y]), 1000);
    EXPECT_EQ(nodes[1][IDs::ParentComment], added[0]["id"]);
    EXPECT_EQ(static_cast<int>(nodes[1][IDs::X]), 10) << "relative to its box";
    EXPECT_EQ(static_cast<int>(nodes[1][IDs::Y]), 20);
    EXPECT_FALSE(nodes[2].hasProperty(IDs::ParentComment)) << "its box was not copied";
    // Without its box the node is placed on the canvas like a free one. The shift alone gives
    // (930, 840); the expected values are the multiples of 200 below that.
    EXPECT_EQ(static_cast<int>(nodes[2][IDs::X]), 800);
    EXPECT_EQ(static_cast<int>(nodes[2][IDs::Y]), 800);

    const auto loadedKnobs = lastChildren(params(), 2);
    EXPECT_EQ(loadedKnobs[0][IDs::ParentComment], added[0]["id"]);
    EXPECT_EQ(static_cast<int>(loadedKnobs[0][IDs::Y]), 220);
    // An absent position must stay absent. Read as (0, 0) and shifted, it would put the knob at a
    // place nobody gave it.
    EXPECT_FALSE(loadedKnobs[1].hasProperty(IDs::X)) << "a knob copied without a position";
    EXPECT_FALSE(loadedKnobs[1].hasProperty(IDs::Y));
}

// The patch's nodes and boxes move as one group, keeping their layout, to
// the free place nearest to the drop point: the nearest place to the left
// here, or, inside a view just as wide as the patch, below. A node
// inside a comment box of the graph stands in the way at its place on the
// canvas; the patch's own nodes never do.
TEST_F(PatchImport, APatchLandingOnTheGraphMovesToTheNearestFreePlaceAsOneGroup)
{
    // The graph's knob lies where the patch's comment box lands, not where
    // any of the patch's nodes land.
    auto inTheWay = patch_builder::at(addKnob("knob-in-the-way", 0, 2), 1200, 1200);
    Contents contents;
    // The box is the part that collides: its 400 by 400 area reaches the graph's knob, although
    // none of the patch's nodes lands there.
    auto box = at(copy("Comment", "comment-a"), 0, 200);
    box.setProperty(IDs::Width, 400, nullptr);
    box.setProperty(IDs::Height, 400, nullptr);
    auto member = at(copy("Macro7", "macro-boxed"), 0, 200);
    member.setProperty(IDs::ParentComment, "comment-a", nullptr);
    auto loose = at(copy("Macro6", "macro-free"), 0, 0);
    // The link has a position of its own on the canvas, 200 to the left of its macro, and so must
    // make the same move.
    loose.appendChild(at(entry("UnAssigned", "control-a"), -200, 0), nullptr);
    contents.macros = {loose, member};
    contents.comments = {box};
    const auto text = patch(contents);
    const struct
    {
        const char* what;
        bool inAGraphBox;
        juce::Point<int> loose;
    } cases[] = {
        {"left: its box then clears the knob", false, {800, 1000}},
        {"the knob in a box of the graph, at its place on the canvas", true, {800, 1000}},
    };
    // The cases share one graph and rely on the undo at the end of each pass: the second must
    // start without the nodes the first one loaded.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.inAGraphBox)
        {
            // The box at (1000, 1000) plus the knob's relative (200, 200) gives (1200, 1200), the
            // same canvas place as before. The expected result is therefore the same; taking (200,
            // 200) as a canvas position would miss the collision.
            auto graphBox = at(state_trees::element("Comment", {{"id", "comment-g"}}), 1000, 1000);
            comments().appendChild(graphBox, nullptr);
            inTheWay.setProperty(IDs::ParentComment, "comment-g", nullptr);
            patch_builder::at(inTheWay, 200, 200);
        }
        // The setup must not be in the history, so that the one step listed below, and the one
        // undone, is the import.
        page.undoManager->clearUndoHistory();
        const auto before = page.root.toXmlString();

        ASSERT_TRUE(load(text, 1000, 1000).wasOk());
        const auto nodes = lastChildren(macros(), 2);
        const auto loadedBox = lastChildren(comments(), 1)[0];
        EXPECT_EQ(positionOf(nodes[0]), c.loose);
        EXPECT_EQ(positionOf(nodes[0].getChild(0)), c.loose - juce::Point<int>(200, 0))
            << "its link too";
        EXPECT_EQ(positionOf(loadedBox), c.loose + juce::Point<int>(0, 200)) << "and its box";
        // The member's position is relative, so the move of the box carries it along without a
        // change to the node.
        EXPECT_EQ(positionOf(nodes[1]), juce::Point<int>(0, 200)) << "still where its box holds it";
        EXPECT_EQ(steps(), juce::StringArray({"Import Patch"}));
        ASSERT_TRUE(page.undoManager->undo());
        EXPECT_EQ(page.root.toXmlString(), before);
    }
}

TEST_F(PatchImport, OneUndoStepTakesEveryImportedNodeAndLeavesTheTracks)
{
    // Takes the type Param1, so the patch's Param1 becomes Param12 and the link toward it has to
    // be rewritten.
    addKnob("knob-1", 0, 0);
    auto copiedMacro = copy("Macro2", "macro-a");
    copiedMacro.appendChild(entry("Param1", "control-a"), nullptr);
    copiedMacro.appendChild(entry("Param2", "control-a"), nullptr);
    copiedMacro.appendChild(entry("Param3", "control-b"), nullptr); // toward the take's knob
    Contents contents;
    contents.macros = {copiedMacro, envelope("LFO1", "lfo-a")};
    // The first two knobs come from different source tracks, 0 and 3, and each needs a track in
    // the project. The third belongs to a take.
    contents.knobs = {knob("Param1", 0, 0), knob("Param2", 3, -1), knob("Param3", 0, 0, gainFx, 0)};
    contents.comments = {copy("Comment", "comment-a")};
    page.undoManager->clearUndoHistory();
    const auto before = page.root.toXmlString();

    ASSERT_TRUE(load(patch(contents), 0, 0, "new-track").wasOk());
    EXPECT_EQ(steps(), juce::StringArray({"Import Patch"}));
    EXPECT_EQ(params().getNumChildren(), 3) << "the take's knob is left out";
    EXPECT_EQ(state_trees::typesOf(lastChildren(params(), 2)),
              juce::StringArray({"Param12", "Param2"}));
    // Child 0 is the project's own macro, so child 1 is the copied one.
    const auto links = macros().getChild(1);
    EXPECT_EQ(state_trees::typesOf({links.getChild(0), links.getChild(1), links.getChild(2)}),
              juce::StringArray({"Param12", "Param2", "UnAssigned"}))
        << "a link toward the left-out knob drives nothing";
    const int tracksAfterLoad = trackCount();
    EXPECT_EQ(tracksAfterLoad, 4);

    // Comparing the whole tree with this text after the redo also covers the ids: a redo that
    // minted new ones would fail.
    const auto loaded = page.root.toXmlString();

    ASSERT_TRUE(page.undoManager->undo());
    EXPECT_EQ(page.root.toXmlString(), before);
    // The page's undo covers the node tree. The tracks and effects the load made are expected to
    // outlast it.
    EXPECT_EQ(trackCount(), tracksAfterLoad) << "tracks and effects stay";
    EXPECT_EQ(fxNames(track(2)), std::vector<std::string>{filterFx.toStdString()});

    ASSERT_TRUE(page.undoManager->redo());
    EXPECT_EQ(page.root.toXmlString(), loaded) << "the links come back toward their knobs";
}

TEST_F(PatchImport, ACapturedSelectionLoadsOntoTheSelectedTrack)
{
    auto knob = addKnob("knob-1", 0, 2);
    knob.setProperty(IDs::Name, filterFx, nullptr);
    // The identity of the original's target, kept by the running graph.
    MediaTrack* original = track(static_cast<int>(knob[IDs::Track]));
    // Put on the original so that their absence on the copy proves something: a copy that kept
    // them would lead back to the original's track and effect.
    knob.setProperty(IDs::TrackGUID, trackGuidHex(original), nullptr);
    knob.setProperty(IDs::FXGUID, trackFxGuidHex(original, 0), nullptr);
    // Knob and macro stand 200 apart. The macro, as the leftmost node, comes to x 1000 at the drop
    // point, which puts the knob at 1200.
    patch_builder::at(knob, 400, 0);
    patch_builder::at(macro, 200, 0);
    addNode(macro, "Param1", "control-a").setProperty("target", "knob-1", nullptr);
    const auto text = capturePatch(page.root, {"macro-1", "knob-1"});
    // Selects the bus, a different track from the one the original knob sits on, so the effect has
    // to be added there for the copy to have a target.
    selectTracks({1});

    ASSERT_TRUE(loadText(text, 1000, 400, "on-track").wasOk());
    EXPECT_EQ(fxNames(bus), std::vector<std::string>{filterFx.toStdString()});
    const auto copiedKnob = params().getChild(1);
    // The original still holds Param1 in the same graph, so the copy takes the tag with 2
    // appended.
    EXPECT_EQ(copiedKnob.getType().toString(), "Param12");
    EXPECT_EQ(static_cast<int>(copiedKnob[IDs::Track]), 1);
    EXPECT_EQ(static_cast<int>(copiedKnob[IDs::FX]), 0);
    EXPECT_EQ(static_cast<int>(copiedKnob[IDs::Param]), 2);
    EXPECT_FALSE(copiedKnob.hasProperty(IDs::TrackGUID) || copiedKnob.hasProperty(IDs::FXGUID))
        << "the copy is placed by the patch's tracks, not found on the original's";
    EXPECT_EQ(static_cast<int>(copiedKnob[IDs::X]), 1200);
    const auto copiedMacro = macros().getChild(1);
    EXPECT_EQ(copiedMacro.getType().toString(), "Macro2");
    EXPECT_EQ(static_cast<int>(copiedMacro[IDs::X]), 1000);
    EXPECT_EQ(copiedMacro.getChild(0).getType(), copiedKnob.getType()) << "drives the copy";
    EXPECT_EQ(copiedMacro.getChild(0)["target"], copiedKnob["id"]);
    EXPECT_EQ(macro.getChild(0).getType().toString(), "Param1") << "the original is untouched";
    EXPECT_EQ(macro.getChild(0)["target"].toString(), "knob-1") << "and still names its knob";
}

TEST_F(PatchImport, UnreadablePatchTextIsRefusedWithNothingChanged)
{
    struct Case
    {
        const char* name;
        juce::String text;
        const char* reason;
    };
    // The entity refers to itself twice, so expanding it would have no end.
    const juce::String entity = "<!DOCTYPE P [<!ENTITY a \"&a;&a;\">]><Patch originX=\"&a;\"/>";
    // The first five texts fail as XML. The others parse and fail on a single value: 1e12 is
    // beyond the range of an int, and 1e999 overflows a double to infinity. In the last one the
    // knob is valid and just the track record is bad, so the tracks too must be checked before
    // anything is added. Each reason is matched as part of the message.
    const std::vector<Case> cases{
        {"empty", "", "not a readable XML document"},
        {"not XML", "{\"data\": 1}", "not a readable XML document"},
        {"cut short", "<Patch><PatchParams><Param1 Track=\"0\"", "not a readable XML document"},
        {"an entity", entity, "not a readable XML document"},
        {"nested too deep", juce::String("<a>").repeatedString("<a>", 100) + "</a>",
         "not a readable"},
        {"a track that is no number",
         "<Patch><PatchParams><Param1 _originalTag=\"Param1\" Track=\"two\" FX=\"0\"/>"
         "</PatchParams></Patch>",
         "\"Track\" of Param1 is not a whole number"},
        {"a track out of range",
         "<Patch><PatchParams><Param1 _originalTag=\"Param1\" "
         "Track=\"1e12\"/></PatchParams></Patch>",
         "\"Track\" of Param1 is not a whole number"},
        {"an endless origin", "<Patch originX=\"1e999\"><PatchMacros/></Patch>",
         "\"originX\" of Patch is not a number"},
        {"a copy without its type",
         "<Patch><PatchMacros><Macro1 id=\"macro-a\"/></PatchMacros></Patch>",
         "Macro1 has no valid \"_originalTag\""},
        {"a bad nest level",
         "<Patch><PatchParams><Param1 _originalTag=\"Param1\" Track=\"0\" FX=\"0\"/></PatchParams>"
         "<PatchTracks><TrackInfo origIndex=\"0\" nestLevel=\"deep\"/></PatchTracks></Patch>",
         "\"nestLevel\" of TrackInfo"},
    };
    // Taken once for all cases, so a change left behind by one case also fails those after it.
    const auto before = page.root.toXmlString();
    const int tracksBefore = trackCount();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The console text keeps growing, so its earlier length marks where this case's output
        // starts. The comparison then demands exactly one line, with nothing before or after it.
        const auto consoleBefore = juce::String(sim.console());
        const auto result = loadText(c.text, 0, 0, "new-track");
        EXPECT_TRUE(result.failed());
        EXPECT_TRUE(result.getErrorMessage().contains(c.reason)) << result.getErrorMessage();
        EXPECT_EQ(juce::String(sim.console()).substring(consoleBefore.length()),
                  "[Quorvel] Patch not loaded: " + result.getErrorMessage() + ".\n");
        EXPECT_EQ(page.root.toXmlString(), before);
        // A refused load must not leave even an empty step for the user to undo.
        EXPECT_EQ(steps().size(), 0);
        EXPECT_EQ(trackCount(), tracksBefore);
    }
}

// A number the patch holds that does not read as a finite number reads as
// absent (positions and track records are refused above), and raw bytes of
// none as well; texts that read as no finite number stay.
TEST_F(PatchImport, NumbersThatAreNotFiniteReadAsAbsent)
{
    // Mixes numbers with texts that look alike: Value="nan" is to go, while Text="inf" and
    // rate="1/4" stay. 1e999 is written as a number but overflows to infinity. The base64 prefix
    // is how JUCE's XML marks binary data, and "0." stands for a block of zero bytes.
    const auto text =
        "<Patch originX=\"0\" originY=\"0\"><PatchMacros>"
        "<Macro1 id=\"macro-a\" _originalTag=\"Macro1\" Value=\"nan\" Text=\"inf\" "
        "base64:Data=\"0.\"><Param1 id=\"control-a\" ModDepth=\"-inf\" Skew=\"0.25\"/></Macro1>"
        "<LFO1 id=\"lfo-a\" _originalTag=\"LFO1\"><Props freeRate=\"1e999\" rate=\"1/4\">"
        "<Anchor0 x=\"0\" y=\"NaN\" tension=\"0\"/></Props></LFO1>"
        "</PatchMacros></Patch>";
    ASSERT_TRUE(loadText(text).wasOk());

    const auto added = lastChildren(macros(), 2);
    const auto props = added[1].getChildWithName(IDs::Props);
    // Checks presence rather than value, since a property stored as 0 would not be the same as an
    // absent one.
    EXPECT_FALSE(added[0].hasProperty(IDs::Value));
    EXPECT_FALSE(added[0].hasProperty("Data"));
    EXPECT_EQ(added[0][IDs::Text].toString(), "inf");
    // Param1 is neither in the patch nor in the graph, but this is the only entry of its link, so
    // it stays and its numbers can be checked.
    ASSERT_EQ(added[0].getNumChildren(), 1);
    EXPECT_FALSE(added[0].getChild(0).hasProperty(IDs::ModDepth));
    EXPECT_EQ(added[0].getChild(0)[IDs::Skew].toString(), "0.25");
    EXPECT_FALSE(props.hasProperty(IDs::freeRate));
    EXPECT_EQ(props[IDs::rate].toString(), "1/4");
    // Just the bad coordinate goes; the anchor itself and its valid x remain.
    EXPECT_FALSE(props.getChild(0).hasProperty(IDs::y));
    EXPECT_EQ(props.getChild(0)[IDs::x].toString(), "0");
}
