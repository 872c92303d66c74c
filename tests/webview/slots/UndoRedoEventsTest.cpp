// The page's undo and redo: one step of the tree, then the REAPER-side work
// the step's name stands for, read from the restored tree, then a refresh.
// A spy records which of REAPER's functions the undo or the redo called.

#include "SlotProject.h"
#include "foundation/shared/Identifiers.h"
#include "support/PageDocument.h"
#include "support/StateTrees.h"

#include "extension/slots/AutomationModes.h"

#include <ostream>
#include <set>
#include <string>
#include <tuple>

namespace
{
using Calls = std::set<std::string>;

Calls* recorded = nullptr;
reaper::fn::SetTrackAutomationMode realMode = nullptr;
reaper::fn::TrackFX_SetParam realSetParam = nullptr;
reaper::fn::ReorderSelectedTracks realReorder = nullptr;
reaper::fn::TrackList_AdjustWindows realAdjust = nullptr;
reaper::fn::UpdateArrange realArrange = nullptr;
reaper::fn::SetMediaTrackInfo_Value realInfo = nullptr;

void note(const std::string& call)
{
    if (recorded != nullptr)
        recorded->insert(call);
}

void spyMode(MediaTrack* track, int mode)
{
    note("SetTrackAutomationMode");
    realMode(track, mode);
}
bool spySetParam(MediaTrack* track, int fx, int param, double value)
{
    note("TrackFX_SetParam");
    return realSetParam(track, fx, param, value);
}
bool spyReorder(int before, int makePrevFolder)
{
    note("ReorderSelectedTracks");
    return realReorder(before, makePrevFolder);
}
void spyAdjust(bool isMinor)
{
    note("TrackList_AdjustWindows");
    realAdjust(isMinor);
}
void spyArrange()
{
    note("UpdateArrange");
    realArrange();
}
bool spyInfo(MediaTrack* track, const char* key, double value)
{
    note(std::string("SetMediaTrackInfo_Value ") + key);
    return realInfo(track, key, value);
}

const Calls visibility{"SetMediaTrackInfo_Value B_SHOWINTCP",
                       "SetMediaTrackInfo_Value B_SHOWINMIXER", "TrackList_AdjustWindows"};
const Calls carrierMidi{"SetTrackAutomationMode", "TrackFX_SetParam"};
const Calls trackOrder{"ReorderSelectedTracks", "TrackList_AdjustWindows", "UpdateArrange",
                       "SetMediaTrackInfo_Value B_SHOWINTCP",
                       "SetMediaTrackInfo_Value B_SHOWINMIXER"};

// Which slot's track an undo or redo hands over for deletion.
enum class Queued
{
    none,
    addedSlot,
    removedSlot
};

struct StepCase
{
    const char* step; // also says how the step is made, unless `made` does
    Calls afterUndo;
    Queued queuedAfterUndo;
    bool reloadAfterUndo;
    Calls afterRedo;
    Queued queuedAfterRedo;
    bool reloadAfterRedo;
    const char* made = nullptr; // how an unnamed step other than the mark is made

    juce::String how() const { return made != nullptr ? made : step; }
};

std::ostream& operator<<(std::ostream& out, const StepCase& c)
{
    return out << '"' << c.how() << '"';
}

// Whether the envelope's chunk says it is bypassed.
bool bypassedIn(const std::string& chunk)
{
    return chunk.find("\nACT 0") != std::string::npos;
}
} // namespace

class UndoRedoEvents : public SlotProject
{
protected:
    UndoRedoEvents()
    {
        macro = addNode("Macro1", "macro-1");
        // The learn mode's mark in the tree, view state written without
        // undo, as any earlier learn leaves it.
        extension.rootTree.setProperty("MidiLearnMacro", "", nullptr);
        spy();
    }

    ~UndoRedoEvents() override { recorded = nullptr; }

    void spy()
    {
        realMode = simFunction<reaper::fn::SetTrackAutomationMode>("SetTrackAutomationMode");
        realSetParam = simFunction<reaper::fn::TrackFX_SetParam>("TrackFX_SetParam");
        realReorder = simFunction<reaper::fn::ReorderSelectedTracks>("ReorderSelectedTracks");
        realAdjust = simFunction<reaper::fn::TrackList_AdjustWindows>("TrackList_AdjustWindows");
        realArrange = simFunction<reaper::fn::UpdateArrange>("UpdateArrange");
        realInfo = simFunction<reaper::fn::SetMediaTrackInfo_Value>("SetMediaTrackInfo_Value");
        replaceEntry(reaper_api::index::SetTrackAutomationMode, reinterpret_cast<void*>(&spyMode));
        replaceEntry(reaper_api::index::TrackFX_SetParam, reinterpret_cast<void*>(&spySetParam));
        replaceEntry(reaper_api::index::ReorderSelectedTracks,
                     reinterpret_cast<void*>(&spyReorder));
        replaceEntry(reaper_api::index::TrackList_AdjustWindows,
                     reinterpret_cast<void*>(&spyAdjust));
        replaceEntry(reaper_api::index::UpdateArrange, reinterpret_cast<void*>(&spyArrange));
        replaceEntry(reaper_api::index::SetMediaTrackInfo_Value, reinterpret_cast<void*>(&spyInfo));
    }

    // The page's request; what it called in REAPER.
    Calls request(const char* event)
    {
        // The refresh's own work (the scan, the slot tracks, MIDI routing)
        // is not the request's.
        Calls calls;
        const auto refresh = page.onRefresh;
        page.onRefresh = [&]
        {
            recorded = nullptr;
            if (refresh)
                refresh();
            recorded = &calls;
        };
        recorded = &calls;
        send(event, test_support::object({}));
        recorded = nullptr;
        page.onRefresh = refresh;
        return calls;
    }

    // Forgets what the timer would have taken over by now.
    void settle()
    {
        queuedTracks().clear();
        extension.stateReloaded = false;
        extension.lastStateChangeCount = 5;
    }

    // What the step works on, made without undo.
    void prepare(const juce::String& step)
    {
        if (step.startsWith("MIDI") || step == "Automation Bypass")
            carrier = &addCarrier(macro);
        if (carrier != nullptr)
            carrierFx = fxOf(*carrier);
        if (step == "Automation Bypass")
            valueEnvelope(*carrier, true);
        if (step == "MIDI Clear")
        {
            macro.setProperty("MidiCC", 21, nullptr);
            macro.setProperty("MidiChannel", 1, nullptr);
        }
    }

    // The step, as the page or the timer makes it.
    void make(const juce::String& step)
    {
        if (step == "Automation Mode Change")
        {
            sendFor("MACRO_AUTOMATION_CHANGED", "macro-1", "mode", "touch");
        }
        else if (step == "MIDI Learn")
        {
            sendFor("MACRO_MIDI_LEARN", "macro-1");
            sim.injectMidi({0xB0, 21, 64});
            extension.timerTick();
        }
        else if (step == "MIDI Clear")
        {
            sendFor("MACRO_MIDI_CLEAR", "macro-1");
        }
        else if (step == "Add Slot")
        {
            send("ADD_SLOT", test_support::object({}));
            addedGuid = guidOf(3);
        }
        else if (step == "Remove Slot")
        {
            removedGuid = guidOf(1);
            send("SLOT_REMOVED", test_support::object({{"slotId", "slot-2"}}));
        }
        else if (step == "Reorder Slots")
        {
            const auto ids = slotIds();
            send("SLOTS_REORDERED",
                 test_support::object(
                     {{"slotIds", juce::Array<juce::var>{ids[2], ids[0], ids[1]}}}));
        }
        else if (step == "slotSelected")
        {
            send("SLOT_SELECTED", test_support::object({{"slotId", "slot-3"}}));
        }
        else if (step == "Automation Bypass")
        {
            sendFor("MACRO_AUTOMATION_BYPASS_CHANGED", "macro-1", "bypassed", true);
        }
        else if (step == "Rename Slot")
        {
            send("SLOT_RENAMED", test_support::object({{"slotId", "slot-2"}, {"name", "Keys"}}));
        }
        else
        {
            send("SLOT_VISIBILITY_CHANGED",
                 test_support::object({{"slotId", "slot-2"}, {"alwaysVisible", true}}));
        }
    }

    std::vector<juce::String> queued(Queued which) const
    {
        switch (which)
        {
        case Queued::addedSlot:
            return {addedGuid};
        case Queued::removedSlot:
            return {removedGuid};
        case Queued::none:
            break;
        }
        return {};
    }

    // The slot tracks stand below the host track in slot order.
    bool tracksFollowSlots() const
    {
        const auto all = tracks();
        for (int i = 0; i < slots().getNumChildren(); ++i)
            if (all[(size_t)i + 1] != trackOf(i))
                return false;
        return true;
    }

    // REAPER shows what the tree holds, for what the step changed there.
    void expectREAPERFollowsTheTree(const juce::String& step)
    {
        if (step == "Automation Mode Change")
        {
            EXPECT_EQ(ReaperApi::GetTrackAutomationMode(slotTrack),
                      reaperAutomationMode(slot[IDs::Automation].toString()));
        }
        else if (step.startsWith("MIDI"))
        {
            EXPECT_EQ(slider(slotTrack, carrierFx, 1),
                      macro.hasProperty("MidiCC") ? (double)macro["MidiCC"] : -1.0);
        }
        else if (step == "Reorder Slots")
        {
            EXPECT_TRUE(tracksFollowSlots());
        }
        else if (step == "Automation Bypass")
        {
            EXPECT_EQ(bypassedIn(chunkOf(valueEnvelope(*carrier, false))),
                      macro[IDs::AutomationBypassed].toString() == "1");
        }
        else if (step == "Add Slot" || step == "Remove Slot" || step == "slotSelected" ||
                 step.isEmpty())
        {
            expectSlotTracksShownAsTheSlotsSay();
        }
    }

    // Each slot's track is shown exactly when its slot is selected or marked
    // always visible.
    void expectSlotTracksShownAsTheSlotsSay()
    {
        for (const auto& s : slots())
            if (auto* track = findSlotTrack(s))
            {
                EXPECT_EQ(shown(track), s[IDs::id].toString() == selected() ||
                                            s[IDs::AlwaysVisible].toString() == "1")
                    << s.getType().toString();
            }
    }

    juce::ValueTree macro;
    ParamLinkJSFX* carrier = nullptr;
    int carrierFx = -1;
    juce::String addedGuid, removedGuid;
};

class UndoRedoSteps : public UndoRedoEvents, public testing::WithParamInterface<StepCase>
{
};

TEST_P(UndoRedoSteps, RepeatTheREAPERSideWorkOfTheStepsName)
{
    const auto& c = GetParam();
    prepare(c.how());
    const auto before = xml();
    make(c.how());
    ASSERT_EQ(undoManager.getUndoDescription(), c.step);
    // Redo may put a node's properties back in another order.
    const auto after = extension.rootTree.createCopy();
    settle();
    page.refreshes.clear();

    EXPECT_EQ(request("REQUEST_UNDO"), c.afterUndo);
    EXPECT_EQ(xml(), before);
    EXPECT_EQ(queuedTracks(), queued(c.queuedAfterUndo));
    EXPECT_EQ(extension.stateReloaded.load(), c.reloadAfterUndo);
    EXPECT_EQ(extension.lastStateChangeCount, c.reloadAfterUndo ? -1 : 5);
    EXPECT_EQ(page.refreshes, juce::StringArray{"requestUndo"});
    expectREAPERFollowsTheTree(c.how());

    settle();
    EXPECT_EQ(request("REQUEST_REDO"), c.afterRedo);
    EXPECT_TRUE(extension.rootTree.isEquivalentTo(after)) << xml();
    EXPECT_EQ(queuedTracks(), queued(c.queuedAfterRedo));
    EXPECT_EQ(extension.stateReloaded.load(), c.reloadAfterRedo);
    EXPECT_EQ(page.refreshes, juce::StringArray({"requestUndo", "requestRedo"}));
    expectREAPERFollowsTheTree(c.how());
}

INSTANTIATE_TEST_SUITE_P(
    StepNames, UndoRedoSteps,
    testing::Values(
        StepCase{"Automation Mode Change",
                 {"SetTrackAutomationMode"},
                 Queued::none,
                 false,
                 {"SetTrackAutomationMode"},
                 Queued::none,
                 false},
        StepCase{"MIDI Learn", carrierMidi, Queued::none, false, carrierMidi, Queued::none, false},
        StepCase{"MIDI Clear", carrierMidi, Queued::none, false, carrierMidi, Queued::none, false},
        StepCase{"Add Slot", visibility, Queued::addedSlot, true, visibility, Queued::none, false},
        StepCase{"Remove Slot", visibility, Queued::none, false, visibility, Queued::removedSlot,
                 true},
        StepCase{"Reorder Slots", trackOrder, Queued::none, false, trackOrder, Queued::none, false},
        StepCase{"slotSelected", visibility, Queued::none, false, visibility, Queued::none, false},
        StepCase{"Rename Slot", {}, Queued::none, false, {}, Queued::none, false},
        // The unnamed step of an "always visible" mark.
        StepCase{"", visibility, Queued::none, false, visibility, Queued::none, false},
        // The unnamed step of an automation bypass: the envelope of the
        // carrier's value slider, REAPER's, follows the bypass given back.
        StepCase{"", {}, Queued::none, false, {}, Queued::none, false, "Automation Bypass"}));

TEST_F(UndoRedoEvents, UndoOfAddSlotDeletesItsTrackOnTheNextTick)
{
    send("ADD_SLOT", test_support::object({}));
    const auto guid = guidOf(3);
    ASSERT_NE(findTrackByGuid(guid), nullptr);
    settle();
    page.refreshes.clear();

    request("REQUEST_UNDO");
    extension.timerTick();

    EXPECT_EQ(findTrackByGuid(guid), nullptr);
    EXPECT_TRUE(page.refreshes.contains("needReload"));
    EXPECT_EQ(slots().getNumChildren(), 3);
    EXPECT_EQ(selected(), idOf(0));
}

// After the history was cleared, a refresh's changes make a step of their own
// under the name begun last ("Add Slot"), though it adds no slot: its undo
// deletes no slot's track.
TEST_F(UndoRedoEvents, UndoOfAStepNamedAddSlotThatAddedNoSlotDeletesNoTrack)
{
    send("ADD_SLOT", test_support::object({}));
    settle();
    juce::StringArray guids;
    for (int i = 0; i < slots().getNumChildren(); ++i)
        guids.add(guidOf(i));
    request("REQUEST_CLEAR_UNDO_HISTORY");
    send("REFRESH", test_support::object({}));
    settle();
    ASSERT_EQ(undoManager.getUndoDescription(), "Add Slot");

    request("REQUEST_UNDO");
    extension.timerTick();

    ASSERT_EQ(slots().getNumChildren(), guids.size());
    for (int i = 0; i < guids.size(); ++i)
    {
        EXPECT_EQ(guidOf(i), guids[i]);
        EXPECT_NE(findTrackByGuid(guids[i]), nullptr) << "slot " << i << " keeps its track";
    }
}

// Redone before the timer deleted it, the slot keeps its track.
TEST_F(UndoRedoEvents, RedoOfAddSlotBeforeTheTickKeepsItsTrack)
{
    send("ADD_SLOT", test_support::object({}));
    const auto guid = guidOf(3);
    MediaTrack* const track = findTrackByGuid(guid);
    ASSERT_NE(track, nullptr);
    settle();

    request("REQUEST_UNDO");
    request("REQUEST_REDO");
    extension.timerTick();

    EXPECT_EQ(findTrackByGuid(guid), track);
    EXPECT_EQ(slots().getNumChildren(), 4);
    EXPECT_EQ(guidOf(3), guid);
}

// A slot still in "Slots" after the redo keeps its track, whatever the redo
// took out around it.
TEST_F(UndoRedoEvents, RedoOfRemoveSlotQueuesOnlyTheTracksThatLeaveTheSlots)
{
    slotAt(2).setProperty(IDs::TrackGUID, guidOf(1), nullptr);
    send("SLOT_REMOVED", test_support::object({{"slotId", "slot-2"}}));
    request("REQUEST_UNDO");
    settle();

    request("REQUEST_REDO");
    EXPECT_TRUE(queuedTracks().empty()) << "slot-3 still names that track";
    EXPECT_TRUE(extension.stateReloaded);
}

TEST_F(UndoRedoEvents, WithNothingToUndoOrRedoOnlyThePageIsRefreshed)
{
    const auto before = xml();
    EXPECT_EQ(request("REQUEST_UNDO"), Calls{});
    EXPECT_EQ(request("REQUEST_REDO"), Calls{});
    EXPECT_EQ(xml(), before);
    EXPECT_EQ(page.refreshes, juce::StringArray({"requestUndo", "requestRedo"}));
}

TEST_F(UndoRedoEvents, AfterClearingTheHistoryNothingIsUndone)
{
    send("SLOT_RENAMED", test_support::object({{"slotId", "slot-2"}, {"name", "Keys"}}));
    send("SLOT_SELECTED", test_support::object({{"slotId", "slot-2"}}));
    page.refreshes.clear();

    request("REQUEST_CLEAR_UNDO_HISTORY");
    EXPECT_FALSE(undoManager.canUndo());
    EXPECT_TRUE(page.refreshes.isEmpty()) << "clearing refreshes nothing";

    const auto before = xml();
    EXPECT_EQ(request("REQUEST_UNDO"), Calls{});
    EXPECT_EQ(xml(), before);
    EXPECT_EQ(slotAt(1)[IDs::Name].toString(), "Keys");
}

TEST_F(UndoRedoEvents, AStepOfAnyOtherNameOnlyChangesTheTree)
{
    undoManager.beginNewTransaction("Align Nodes");
    macro.setProperty(IDs::X, 400, &undoManager);
    EXPECT_EQ(request("REQUEST_UNDO"), Calls{});
    EXPECT_FALSE(macro.hasProperty(IDs::X));
    EXPECT_EQ(request("REQUEST_REDO"), Calls{});
    EXPECT_EQ((int)macro[IDs::X], 400);
}

// What REAPER and the page hold when a step that replaces slots is undone
// and redone, with the instance's timer ticking in between as it would.
class SlotRestoringUndo : public UndoRedoEvents
{
protected:
    SlotRestoringUndo()
    {
        // The page's refresh also sends the editor state document.
        page.onRefresh = [this, refresh = page.onRefresh]
        {
            refresh();
            extension.parseReact();
        };
    }

    // Host track first, then one track for each slot, in slot order, and no
    // other track.
    void expectOneTrackPerSlot() const
    {
        for (int i = 0; i < slots().getNumChildren(); ++i)
            EXPECT_NE(trackOf(i), nullptr) << "slot " << i << " has no track";
        EXPECT_EQ(tracks().size(), (size_t)slots().getNumChildren() + 1);
        EXPECT_EQ(tracks().front(), hostTrack);
        EXPECT_TRUE(tracksFollowSlots());
    }

    // The MIDI-only sends from the host track to `track`.
    int midiSendsTo(MediaTrack* track) const
    {
        int count = 0;
        for (int k = 0; k < ReaperApi::GetTrackNumSends(hostTrack, 0); ++k)
            if (ReaperApi::GetSetTrackSendInfo(hostTrack, 0, k, "P_DESTTRACK", nullptr) == track &&
                ReaperApi::GetTrackSendInfo_Value(hostTrack, 0, k, "I_SRCCHAN") == -1.0 &&
                ReaperApi::GetTrackSendInfo_Value(hostTrack, 0, k, "I_MIDIFLAGS") == 0.0)
                ++count;
        return count;
    }

    // The node `id` of the last document the page received; null when absent.
    juce::var documentNode(const juce::String& id) const
    {
        const auto received = documentsReceived(page.scripts);
        EXPECT_TRUE(received.ran);
        if (received.documents.isEmpty())
            return {};
        for (const auto& n : *received.lastDocument()["nodes"].getArray())
            if (n["id"].toString() == id)
                return n;
        return {};
    }
};

TEST_F(SlotRestoringUndo, UndoOfClearingTheCanvasSelectsTheSlotOfTheNodesAndKeepsOneTrackPerSlot)
{
    send("SLOT_SELECTED", test_support::object({{"slotId", "slot-2"}}));
    addMember(IDs::Macros, node("Macro2", "macro-2"), "slot-2");
    send("CLEAR_CANVAS", test_support::object({}));
    extension.timerTick();
    const auto clearSlot = selected();
    ASSERT_EQ(slots().getNumChildren(), 1);
    expectOneTrackPerSlot();

    page.scripts.clear();
    request("REQUEST_UNDO");
    extension.timerTick();
    EXPECT_EQ(selected(), "slot-2");
    ASSERT_EQ(slots().getNumChildren(), 3);
    expectOneTrackPerSlot();
    expectSlotTracksShownAsTheSlotsSay();
    EXPECT_FALSE(documentNode("macro-2").isVoid()) << "the page shows the slot's nodes";

    request("REQUEST_REDO");
    extension.timerTick();
    EXPECT_EQ(selected(), clearSlot);
    ASSERT_EQ(slots().getNumChildren(), 1);
    expectOneTrackPerSlot();
    EXPECT_TRUE(shown(trackOf(0)));
}

// The removed slot's track is gone by the time of the undo; the new one
// stands in the slot's place as the slot says, whatever the deleted one
// looked like.
TEST_F(SlotRestoringUndo, UndoOfRemovingAnUnselectedSlotMakesItsTrackAsTheSlotSays)
{
    struct Case
    {
        const char* automation;
        int mode;
        bool alwaysVisible;
    };
    for (const auto& c : {Case{"touch", 2, false}, Case{"latch", 4, true}, Case{"", 0, false}})
    {
        SCOPED_TRACE(c.automation);
        slotAt(1).setProperty(IDs::Automation, c.automation, nullptr);
        slotAt(1).setProperty(IDs::AlwaysVisible, c.alwaysVisible ? "1" : "0", nullptr);
        applyAutomationModes(extension);
        // What a user may have done to the track by hand.
        ReaperApi::SetMediaTrackInfo_Value(trackOf(1), "B_SHOWINTCP", c.alwaysVisible ? 0 : 1);
        ReaperApi::SetTrackAutomationMode(trackOf(1), 3);
        const auto deletedGuid = guidOf(1);

        send("SLOT_REMOVED", test_support::object({{"slotId", "slot-2"}}));
        extension.timerTick();
        ASSERT_EQ(findTrackByGuid(deletedGuid), nullptr);

        request("REQUEST_UNDO");
        ASSERT_EQ(idOf(1), "slot-2");
        MediaTrack* const track = trackOf(1);
        ASSERT_NE(track, nullptr);
        EXPECT_NE(guidOf(1), deletedGuid);
        expectOneTrackPerSlot();
        EXPECT_EQ(shown(track), c.alwaysVisible);
        EXPECT_EQ(ReaperApi::GetTrackAutomationMode(track), c.mode);
        EXPECT_EQ(midiSendsTo(track), 1);
        EXPECT_EQ(ReaperApi::TrackFX_GetCount(track), 0);
    }
}

// Undone before the timer deleted it, the slot keeps its track.
TEST_F(SlotRestoringUndo, UndoOfRemovingASlotBeforeTheTickKeepsItsTrack)
{
    MediaTrack* const track = trackOf(1);
    const auto guid = guidOf(1);
    send("SLOT_REMOVED", test_support::object({{"slotId", "slot-2"}}));
    ASSERT_EQ(queuedTracks(), std::vector<juce::String>{guid});

    request("REQUEST_UNDO");
    EXPECT_TRUE(queuedTracks().empty());
    extension.timerTick();
    EXPECT_EQ(trackOf(1), track);
    expectOneTrackPerSlot();
}

TEST_F(SlotRestoringUndo, UndoOfAnAlwaysVisibleMarkShowsAndHidesTheTrackAtOnce)
{
    send("SLOT_VISIBILITY_CHANGED",
         test_support::object({{"slotId", "slot-2"}, {"alwaysVisible", true}}));
    EXPECT_EQ(shownSlotTracks(), "110");
    request("REQUEST_UNDO");
    EXPECT_EQ(shownSlotTracks(), "100");
    request("REQUEST_REDO");
    EXPECT_EQ(shownSlotTracks(), "110");
}

// An LFO at (40, 260) linked to a knob at (1040, 260), outside the comment
// box at (1000, -200), 600 x 600. Undo of deleting either puts the tree back
// as it was; the page gets the nodes with the refresh's document, where they
// were, and no notice that would have it place them anew (on the grid, into
// the comment box under them) and write that place back.
TEST_F(SlotRestoringUndo, UndoOfDeleteRestoresPlacesAndCommentMembership)
{
    auto lfo = addNode("LFO1", "lfo-1", "LFO");
    lfo.setProperty(IDs::X, 40, nullptr);
    lfo.setProperty(IDs::Y, 260, nullptr);
    auto knob = addKnob("knob-pan", 0, 1);
    knob.setProperty(IDs::selected_slot, idOf(0), nullptr);
    knob.setProperty(IDs::X, 1040, nullptr);
    knob.setProperty(IDs::Y, 260, nullptr);
    auto link = state_trees::link(knob, "control-pan", 0.5);
    link.setProperty(IDs::X, 840, nullptr);
    link.setProperty(IDs::Y, 260, nullptr);
    lfo.appendChild(link, nullptr);
    auto comment = addMember(IDs::Comments, node("Comment", "comment-1"), idOf(0));
    comment.setProperty(IDs::X, 1000, nullptr);
    comment.setProperty(IDs::Y, -200, nullptr);
    comment.setProperty(IDs::Width, 600, nullptr);
    comment.setProperty(IDs::Height, 600, nullptr);
    undoManager.clearUndoHistory();
    const auto before = xml();

    for (const auto* id : {"lfo-1", "knob-pan"})
    {
        SCOPED_TRACE(id);
        send("REQUEST_DELETE_ITEMS",
             test_support::object({{"nodes", juce::Array<juce::var>{test_support::object(
                                                 {{"id", juce::String(id)}})}}}));
        page.scripts.clear();
        request("REQUEST_UNDO");
        EXPECT_EQ(xml(), before);
        EXPECT_TRUE(page.scriptsWith("handleNodeAdded").isEmpty());
        for (const auto& [nodeId, x, y] : {std::tuple{"lfo-1", 40, 260}, {"knob-pan", 1040, 260}})
        {
            const auto shownNode = documentNode(nodeId);
            EXPECT_EQ((int)shownNode["position"]["x"], x) << nodeId;
            EXPECT_EQ((int)shownNode["position"]["y"], y) << nodeId;
            EXPECT_FALSE(shownNode.hasProperty("parentId")) << nodeId;
        }
    }
}
