// Selecting, adding, removing, renaming and reordering slots, and the
// refresh through a temporary slot: the tree, the undo history, the slot
// tracks in the simulated REAPER and the state reload asked of the timer.

#include "SlotProject.h"
#include "foundation/shared/Identifiers.h"

#include "foundation/host/TrackName.h"

namespace
{
// These tests send page messages to the extension and check what each one leaves in the tree, the
// undo history and the simulated tracks. Most take a snapshot with xml(), send an event, check the
// outcome, then undo once and compare with the snapshot, which shows that the event made a single
// step. Setup writes pass nullptr as undo manager to stay out of that history. Slots are addressed
// by index, and an index shifts when slots are removed or moved, so ids, GUIDs and track pointers
// are read before the event.
juce::var viewport(double zoom, double x, double y)
{
    return test_support::object({{"zoom", zoom}, {"x", x}, {"y", y}});
}

// Wraps the ids in a var array in the given order, repeats and unknown ids included, so a test can
// send lists that do not match the slots.
juce::var idList(const juce::StringArray& ids)
{
    juce::Array<juce::var> list;
    for (const auto& id : ids)
        list.add(id);
    return list;
}
} // namespace

// The helpers build the payload and go through send(), so the tests exercise the message handling
// and not just the functions behind it.
class SlotEvents : public SlotProject
{
protected:
    void selectSlot(const juce::String& id, const juce::var& view = {})
    {
        auto payload = test_support::object({{"slotId", id}});
        // Without a view the key is left out of the payload altogether. Any other var, even a
        // number or a text, is sent as it is, which the test of malformed viewports relies on.
        if (!view.isVoid())
            payload.getDynamicObject()->setProperty("viewport", view);
        send("SLOT_SELECTED", payload);
    }

    void removeSlot(const juce::String& id)
    {
        send("SLOT_REMOVED", test_support::object({{"slotId", id}}));
    }

    void reorder(const juce::var& ids)
    {
        send("SLOTS_REORDERED", test_support::object({{"slotIds", ids}}));
    }
};

TEST_F(SlotEvents, SelectingStoresTheViewportInTheSlotBeingLeftInOneStep)
{
    const auto before = xml();
    // Starts a mapping so that the checks below can show that selecting a slot ends it and clears
    // its macro id.
    extension.parameterCapture.startMapping("macro-1");

    // 0.75, -120.5 and 40 are exact in single precision, so the comparisons below can ask for
    // equality.
    selectSlot("slot-2", viewport(0.75, -120.5, 40));

    EXPECT_EQ((double)slotAt(0)[IDs::Zoom], 0.75);
    EXPECT_EQ((double)slotAt(0)[IDs::PanX], -120.5);
    EXPECT_EQ((double)slotAt(0)[IDs::PanY], 40.0);
    EXPECT_FALSE(slotAt(1).hasProperty(IDs::Zoom)) << "the slot being selected keeps its view";
    EXPECT_EQ(selected(), "slot-2");
    EXPECT_EQ(shownSlotTracks(), "010");
    EXPECT_FALSE(extension.parameterCapture.isMapping());
    EXPECT_EQ(extension.parameterCapture.mappingMacroId, "");
    EXPECT_EQ(steps(), juce::StringArray{"slotSelected"});
    EXPECT_EQ(page.refreshes, juce::StringArray{"slotSelected"});

    // One undo has to take back both the stored view and the selection, as both belong to the one
    // step.
    undoManager.undo();
    EXPECT_EQ(xml(), before);
}

TEST_F(SlotEvents, TheViewportIsRoundedToSinglePrecision)
{
    selectSlot("slot-2", viewport(0.1, 0.3, -7));
    // 0.1 has no exact binary form. Narrowed to float and widened again it reads
    // 0.10000000149011612, so a view kept in double precision would fail here.
    EXPECT_EQ((double)slotAt(0)[IDs::Zoom], 0.10000000149011612);
    EXPECT_EQ((double)slotAt(0)[IDs::PanX], (double)0.3f);
    EXPECT_EQ((double)slotAt(0)[IDs::PanY], -7.0);
}

// In the first four cases a slot is being left but the view is not an object; in the last the view
// is good but no slot is there to hold it. The new slot is selected in all of them.
TEST_F(SlotEvents, WithoutAViewportObjectOrASlotBeingLeftNoViewIsStored)
{
    const struct
    {
        const char* what;
        const char* leaving; // "" leaves no slot selected
        juce::var view;
    } cases[] = {
        {"no viewport", "first", juce::var()},
        {"a number", "first", juce::var(0.5)},
        {"a text", "first", juce::var("{\"zoom\":2}")},
        {"an array", "first", idList({"2", "3", "4"})},
        {"nothing selected", "", viewport(2, 3, 4)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Writes the selection straight into the tree. Each round ends with slot-3 selected, so
        // the slot to be left must be set again.
        select(juce::String(c.leaving) == "first" ? idOf(0) : "");
        // A marker that none of the views contains: if it survives, nothing was written over it.
        // The missing PanX rules out a view that was stored in part.
        slotAt(0).setProperty(IDs::Zoom, 1.5, nullptr);
        selectSlot("slot-3", c.view);
        EXPECT_EQ((double)slotAt(0)[IDs::Zoom], 1.5);
        EXPECT_FALSE(slotAt(0).hasProperty(IDs::PanX));
        EXPECT_EQ(selected(), "slot-3");
    }
}

// The id is stored without being matched to a slot. As no slot has it, no track is shown for the
// selection, and just the third slot's mark keeps its track visible, giving "001".
TEST_F(SlotEvents, SelectingAnUnknownIdSelectsItAndShowsOnlyAlwaysVisibleTracks)
{
    slotAt(2).setProperty(IDs::AlwaysVisible, "1", nullptr);
    selectSlot("slot-none");
    EXPECT_EQ(selected(), "slot-none");
    EXPECT_EQ(shownSlotTracks(), "001");
}

TEST_F(SlotEvents, RemovingTheSelectedSlotSelectsItsNeighbour)
{
    const struct
    {
        // Indices into the order before the removal. In the first case slot 0 goes and the
        // expected neighbour is 1, though it stands at index 0 afterwards.
        int selected, removed, expected;
    } cases[] = {
        {0, 0, 1}, // the first: the one after it
        {1, 1, 0}, // in the middle: the one before it
        {2, 2, 1}, // the last: the one before it
        {0, 2, 0}, // another one: the selection stays
        {1, 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "selected " << c.selected << ", removed " << c.removed);
        select(idOf(c.selected));
        // The history, the deletion queue and the two reload fields all outlive a round, so they
        // are reset here; otherwise the checks below could pass on what the last round left.
        undoManager.clearUndoHistory();
        queuedTracks().clear();
        extension.stateReloaded = false;
        // Any value other than -1 would do, as it only has to differ from what the removal writes.
        extension.lastStateChangeCount = 7;
        const auto before = xml();
        const auto expectedId = idOf(c.expected);
        const auto removedId = idOf(c.removed);
        const auto removedGuid = guidOf(c.removed);
        const auto refreshes = page.refreshes.size();
        // Hides all three tracks first, so a track found shown afterwards was shown by the
        // removal.
        for (int i = 0; i < 3; ++i)
            for (const char* key : {"B_SHOWINTCP", "B_SHOWINMIXER"})
                ReaperApi::SetMediaTrackInfo_Value(trackOf(i), key, 0);
        MediaTrack* const expectedTrack = trackOf(c.expected);

        removeSlot(removedId);

        EXPECT_EQ(selected(), expectedId);
        // With slot 0 selected and slot 2 removed the selection does not move, so its track stays
        // hidden as set above. When the selected slot itself goes, the neighbour's track must
        // appear.
        EXPECT_EQ(shown(expectedTrack), c.selected == c.removed)
            << "a new selection shows its track";
        EXPECT_EQ(slots().getNumChildren(), 2);
        EXPECT_FALSE(slotIds().contains(removedId));
        // The event only queues the track by its GUID and leaves the deletion for later.
        EXPECT_EQ(queuedTracks(), std::vector<juce::String>{removedGuid});
        EXPECT_TRUE(extension.stateReloaded);
        EXPECT_EQ(extension.lastStateChangeCount, -1);
        EXPECT_EQ(steps(), juce::StringArray{"Remove Slot"});
        EXPECT_EQ(page.refreshes.size(), refreshes) << "the reload refreshes the page";

        // Besides checking the undo, this puts the slot back, so the next round starts with three
        // again.
        undoManager.undo();
        EXPECT_EQ(xml(), before);
    }
}

TEST_F(SlotEvents, RemovingTheOnlySlotLeavesTheSelectionNamingIt)
{
    // Removes from the end, as taking out index 1 first would shift the last slot down and leave
    // nothing at index 2.
    slots().removeChild(2, nullptr);
    slots().removeChild(1, nullptr);
    const auto only = idOf(0);
    removeSlot(only);
    EXPECT_EQ(slots().getNumChildren(), 0);
    // There is no neighbour to choose, so the selection keeps the id of a slot that is no longer
    // in the tree.
    EXPECT_EQ(selected(), only);
    EXPECT_EQ(queuedTracks().size(), 1u);
}

TEST_F(SlotEvents, RemovingASlotTakesItsNodesAndOneUndoBringsThemBackLinked)
{
    const auto first = idOf(0);
    // The first slot: a macro linked to a knob, a free link entry, an LFO
    // with its settings, a comment. The second slot: a macro linked to the
    // first slot's knob, a knob and a comment.
    auto slotMacro = node("Macro1", "macro-a");
    // A link entry carries the type of the node it drives: this Param1 entry stands for knob-a,
    // whose node below is a Param1.
    auto entry = node("Param1", "control-a");
    slotMacro.appendChild(entry, nullptr);
    addMember(IDs::Macros, slotMacro, first);
    addMember(IDs::Macros, node("UnAssigned", "control-free"), first);
    auto lfo = node("LFO1", "lfo-a");
    lfo.appendChild(juce::ValueTree(IDs::Props), nullptr);
    addMember(IDs::Macros, lfo, first);
    addMember(IDs::Params, node("Param1", "knob-a"), first);
    addMember(IDs::Comments, node("Comment1", "comment-a"), first);
    auto otherMacro = node("Macro2", "macro-b");
    // The entry belongs to slot-2 but points at knob-a in the first slot. It must survive the
    // removal and lose just its target.
    otherMacro.appendChild(
        node("Param1", "control-b").setProperty(IDs::selected_slot, "slot-2", nullptr), nullptr);
    addMember(IDs::Macros, otherMacro, "slot-2");
    addMember(IDs::Params, node("Param2", "knob-b"), "slot-2");
    addMember(IDs::Comments, node("Comment2", "comment-b"), "slot-2");
    const auto firstGuid = guidOf(0);
    const auto before = xml();

    removeSlot(first);

    // Lists the ids left in a group in tree order, so the checks catch nodes that stayed by
    // mistake as well as nodes that went with the wrong slot.
    const auto ids = [this](const juce::Identifier& group)
    {
        juce::StringArray found;
        for (const auto& child : extension.rootTree.getChildWithName(group))
            found.add(child[IDs::id].toString());
        return found;
    };
    EXPECT_EQ(ids(IDs::Macros), juce::StringArray{"macro-b"});
    EXPECT_EQ(ids(IDs::Params), juce::StringArray{"knob-b"});
    EXPECT_EQ(ids(IDs::Comments), juce::StringArray{"comment-b"});
    // otherMacro is a handle to the node in the tree, so the change of its entry shows here
    // without looking it up again.
    EXPECT_EQ(otherMacro.getChild(0).getType().toString(), "UnAssigned")
        << "a link into the removed slot's knob loses its target";
    EXPECT_EQ(queuedTracks(), std::vector<juce::String>{firstGuid});
    EXPECT_EQ(steps(), juce::StringArray{"Remove Slot"});

    undoManager.undo();
    EXPECT_EQ(xml(), before);
    // Undo puts back the same node objects, so the handle from the setup is valid again and its
    // entry is linked as before.
    EXPECT_EQ(slotMacro.getChild(0).getType().toString(), "Param1");
}

// The reload is requested whether or not a slot was found, while the tree, the deletion queue and
// the history stay untouched.
TEST_F(SlotEvents, RemovingAnUnknownSlotChangesNothingButStillAsksForTheReload)
{
    const auto before = xml();
    removeSlot("slot-none");
    EXPECT_EQ(xml(), before);
    EXPECT_TRUE(queuedTracks().empty());
    EXPECT_TRUE(extension.stateReloaded);
    EXPECT_FALSE(undoManager.canUndo());
}

TEST_F(SlotEvents, AddingTwiceGivesTwoSlotsWithTracksOfTheirOwnAndSelectsTheLast)
{
    const auto hostAndSlots = tracks();
    send("ADD_SLOT", test_support::object({}));
    send("ADD_SLOT", test_support::object({}));

    ASSERT_EQ(slots().getNumChildren(), 5);
    EXPECT_EQ(slotAt(3).getType().toString(), "Slot4");
    EXPECT_EQ(slotAt(4).getType().toString(), "Slot5");
    EXPECT_EQ(slotAt(4)[IDs::Name].toString(), "Slot5");
    EXPECT_EQ(selected(), idOf(4));
    // Two steps of the same name: the additions do not merge, so each can be undone by itself.
    EXPECT_EQ(steps(), juce::StringArray({"Add Slot", "Add Slot"}));
    EXPECT_EQ(page.refreshes, juce::StringArray({"addSlot", "addSlot"}));

    // Each new slot's track stands below the others, in slot order.
    const auto all = tracks();
    ASSERT_EQ(all.size(), hostAndSlots.size() + 2);
    // Index 0 is the host track and 1 to 3 are the slots from the setup, so the new tracks stand
    // at 4 and 5.
    EXPECT_EQ(all[4], trackOf(3));
    EXPECT_EQ(all[5], trackOf(4));
    // Rules out two missing tracks, which would also have matched nothing in the project's list.
    EXPECT_NE(trackOf(3), nullptr);
    EXPECT_NE(trackOf(3), trackOf(4));
    EXPECT_EQ(shownSlotTracks(), "00001");
}

TEST_F(SlotEvents, RenamingNamesTheSlotAndItsTrackWithoutARefresh)
{
    const auto before = xml();
    send("SLOT_RENAMED", test_support::object({{"slotId", "slot-2"}, {"name", "Drums"}}));
    EXPECT_EQ(slotAt(1)[IDs::Name].toString(), "Drums");
    EXPECT_EQ(readTrackName(trackOf(1)), "Drums");
    EXPECT_EQ(steps(), juce::StringArray{"Rename Slot"});
    EXPECT_TRUE(page.refreshes.isEmpty());

    // An unknown id adds no step: the list still holds the one rename.
    send("SLOT_RENAMED", test_support::object({{"slotId", "slot-none"}, {"name", "Bass"}}));
    EXPECT_EQ(steps(), juce::StringArray{"Rename Slot"});

    undoManager.undo();
    EXPECT_EQ(xml(), before);
}

TEST_F(SlotEvents, ReorderingMovesTheSlotTracksAndOneUndoRestoresTheTree)
{
    const auto before = xml();
    const auto ids = slotIds();
    // trackOf() follows the order of the slots in the tree, so the pointers are taken before that
    // order changes.
    const auto t0 = trackOf(0), t1 = trackOf(1), t2 = trackOf(2);
    const int redraws = sim.windowAdjustments();

    reorder(idList({ids[2], ids[1], ids[0]}));

    EXPECT_EQ(slotIds(), juce::StringArray(ids[2], ids[1], ids[0]));
    // The host track stays on top and the slot tracks below it follow the new order.
    EXPECT_EQ(tracks(), std::vector<MediaTrack*>({hostTrack, t2, t1, t0}));
    EXPECT_GE(sim.windowAdjustments(), redraws + 2) << "track list and arrange view redrawn";
    EXPECT_EQ(steps(), juce::StringArray{"Reorder Slots"});
    EXPECT_TRUE(page.refreshes.isEmpty());

    undoManager.undo();
    EXPECT_EQ(xml(), before);
}

// The page sends the whole order; other lists lose no slot.
TEST_F(SlotEvents, AReorderListThatIsNotTheWholeOrderKeepsEverySlot)
{
    // Read once for all cases. That holds because each round ends by undoing its reorder.
    const auto ids = slotIds();
    const struct
    {
        const char* what;
        juce::StringArray sent;
        juce::StringArray order;
    } cases[] = {
        {"one left out follows in its old order", {ids[2]}, {ids[2], ids[0], ids[1]}},
        {"an unknown id is skipped",
         {"slot-none", ids[1], ids[2], ids[0]},
         {ids[1], ids[2], ids[0]}},
        {"a repeat stays at its first place",
         {ids[1], ids[0], ids[1], ids[2]},
         {ids[1], ids[0], ids[2]}},
        {"an empty list keeps the order", juce::StringArray(), {ids[0], ids[1], ids[2]}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // With an empty history, the undo at the end of the round can take back nothing but this
        // round's reorder, even if the list changed nothing.
        undoManager.clearUndoHistory();
        const auto before = xml();
        reorder(idList(c.sent));
        EXPECT_EQ(slotIds(), c.order);
        EXPECT_EQ(indexOf(trackOf(0)), indexOf(hostTrack) + 1);
        EXPECT_EQ(indexOf(trackOf(2)), indexOf(hostTrack) + 3);
        undoManager.undo();
        EXPECT_EQ(xml(), before);
        // The undo above goes straight to the undo manager and is checked on the tree alone; this
        // call lines the tracks up with the restored order before the next case.
        extension.syncSlotTrackOrder();
    }
}

// Covers a value of the wrong type and a missing key. Neither may be taken for an empty list or
// leave a step behind.
TEST_F(SlotEvents, AReorderWithoutAListChangesNothing)
{
    const auto before = xml();
    reorder("not a list");
    send("SLOTS_REORDERED", test_support::object({}));
    EXPECT_EQ(xml(), before);
    EXPECT_FALSE(undoManager.canUndo());
}

TEST_F(SlotEvents, RefreshGoesThroughATemporarySlotAndLeavesTheTreeAsItWas)
{
    // Selects the middle slot, so that falling back to the first slot or to the temporary slot's
    // neighbour would show up as a difference.
    select("slot-2");
    const auto before = xml();
    const auto trackCount = tracks().size();

    send("REFRESH", test_support::object({}));

    EXPECT_EQ(xml(), before);
    EXPECT_EQ(page.refreshes, juce::StringArray({"refresh", "refresh"}));
    // Must stop the test on failure, since the queue's first entry is read next.
    ASSERT_EQ(queuedTracks().size(), 1u);
    // The temporary slot's track waits for the link manager, below the others.
    const auto temporary = findTrackByGuid(queuedTracks()[0]);
    ASSERT_NE(temporary, nullptr);
    // One track more than before: the temporary slot has left the tree, but its track is only
    // queued for deletion and still exists.
    EXPECT_EQ(tracks().size(), trackCount + 1);
    EXPECT_EQ(tracks().back(), temporary);
    EXPECT_EQ(shownSlotTracks(), "010");
}

TEST_F(SlotEvents, RefreshWithoutASelectionLeavesNone)
{
    extension.rootTree.removeProperty(IDs::selected_slot, nullptr);
    const auto before = xml();
    send("REFRESH", test_support::object({}));
    EXPECT_EQ(xml(), before);
    // Asks for the property itself, since an empty text left behind would read like no selection
    // through selected().
    EXPECT_FALSE(extension.rootTree.hasProperty(IDs::selected_slot));
}

// The refresh joins the step in progress; undone and redone, that step gives
// back the selection the user had and shows its track, not the temporary
// slot's neighbour.
TEST_F(SlotEvents, RedoOfAStepARefreshJoinedGivesBackTheSelection)
{
    const struct
    {
        const char* what;
        int selected; // -1 selects nothing
        const char* shownTracks;
    } cases[] = {
        {"the first", 0, "100"},
        {"one in the middle", 1, "010"},
        {"none", -1, "000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.selected >= 0)
            select(idOf(c.selected));
        else
            extension.rootTree.removeProperty(IDs::selected_slot, nullptr);
        undoManager.clearUndoHistory();
        // Opens the step that the refresh is to join. Without it, the undo below would have no
        // rename to work on.
        send("SLOT_RENAMED", test_support::object({{"slotId", "slot-3"}, {"name", c.what}}));
        send("REFRESH", test_support::object({}));
        // A deep copy, because a plain handle would follow the tree through undo and redo and
        // match it whatever happened.
        const auto after = extension.rootTree.createCopy();

        // Undo and redo go through the page's messages, not the undo manager, so the track
        // visibility that comes with them is tested too.
        send("REQUEST_UNDO", test_support::object({}));
        send("REQUEST_REDO", test_support::object({}));

        EXPECT_TRUE(extension.rootTree.isEquivalentTo(after)) << xml();
        EXPECT_EQ(extension.rootTree.hasProperty(IDs::selected_slot), c.selected >= 0);
        EXPECT_EQ(shownSlotTracks(), c.shownTracks);
    }
}
