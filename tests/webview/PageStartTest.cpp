// The page's start, clearing the canvas, and the text-field focus flag.

#include "support/PageEventProject.h"

#include "support/JucePrinters.h"
#include "pagechannel/host/TextInputFocus.h"
#include "handlers/events/PageStartEvents.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using test_support::object;

// One of REAPER's window calls as the start handler makes it, with the
// number of full refreshes the page had been sent by then.
struct WindowCall
{
    // The function or key name followed by its numbers, so TrackFX_Show for FX 0 with flag 3 reads
    // "TrackFX_Show 0 3".
    juce::String call;
    MediaTrack* track;
    // A 1 here means the first refresh had already gone out when the call was made, which is how
    // the order of refresh and window calls is checked.
    int refreshesBefore;

    bool operator==(const WindowCall&) const = default;
};

// Namespace-scope state, because the recorders are installed as plain function pointers and cannot
// capture the fixture.
std::vector<WindowCall> windowCalls;
// Points at the fixture page's refresh list; the recorders read its size at each call, so the
// constructor must set it before a handler runs.
const juce::StringArray* refreshesSoFar = nullptr;
// The simulator's own functions: the recorders forward to them, and the destructor puts them back.
reaper::fn::TrackFX_Show realShow = nullptr;
reaper::fn::SetMediaTrackInfo_Value realSetInfo = nullptr;

// Notes the call first and then passes it on, so the simulated windows really change and the test
// can also check their state.
void recordShow(MediaTrack* track, int fx, int flag)
{
    windowCalls.push_back({"TrackFX_Show " + juce::String(fx) + " " + juce::String(flag), track,
                           refreshesSoFar->size()});
    realShow(track, fx, flag);
}

// The signature must match the API function exactly, since the pointer is stored as void* and
// called as the original type. The simulator's result goes back to the caller unchanged.
bool recordSetInfo(MediaTrack* track, const char* key, double value)
{
    windowCalls.push_back(
        {juce::String(key) + " " + juce::String(value), track, refreshesSoFar->size()});
    return realSetInfo(track, key, value);
}

class PageStart : public PageEventProject
{
protected:
    // The tracks are set up before the recorders go in, and the call list is emptied because it
    // outlives a single test.
    PageStart()
    {
        addSynthAndBus();
        realShow = sim.function<reaper::fn::TrackFX_Show>("TrackFX_Show");
        realSetInfo = sim.function<reaper::fn::SetMediaTrackInfo_Value>("SetMediaTrackInfo_Value");
        reaper_api::entries[reaper_api::index::TrackFX_Show].store(
            reinterpret_cast<void*>(&recordShow));
        reaper_api::entries[reaper_api::index::SetMediaTrackInfo_Value].store(
            reinterpret_cast<void*>(&recordSetInfo));
        refreshesSoFar = &page.refreshes;
        windowCalls.clear();
    }

    // Runs before the base class is torn down. The API table and the focus flag are shared beyond
    // this fixture, so both are reset or the next test would start with the recorders or a set
    // flag.
    ~PageStart() override
    {
        reaper_api::entries[reaper_api::index::TrackFX_Show].store(
            reinterpret_cast<void*>(realShow));
        reaper_api::entries[reaper_api::index::SetMediaTrackInfo_Value].store(
            reinterpret_cast<void*>(realSetInfo));
        textInputHasFocus = false;
    }

    // The returned tree is a handle to the page's own node, so changes made through it change the
    // page although the method is const.
    juce::ValueTree group(const juce::Identifier& type) const
    {
        return page.root.getChildWithName(type);
    }
};
} // namespace

// Each start (a reload too) refreshes the page, then shows the plug-in's
// window, closes the first track's FX chain and hides it from the track panel.
TEST_F(PageStart, EveryStartRefreshesThenArrangesReapersWindows)
{
    // Index 1 shows that the synth track already carries an effect at index 0, the one the start
    // handler is expected to show.
    const int fx = addFx(synth, "VST3: SimFilter (Simulated Audio)");
    ASSERT_EQ(fx, 1);
    ReaperApi::TrackFX_Show(synth, 0, 1); // the chain window is open
    // Opening the chain above went through the recorder too; drop it so that only the handler's
    // calls remain.
    windowCalls.clear();

    send(page_events::onReactReady, object({}));
    send(page_events::onReactReady, object({}));

    // In REAPER's flags 3 shows the floating window and 0 hides the chain. The count of 1 in each
    // row puts the refresh before all three calls.
    const std::vector<WindowCall> once{{"TrackFX_Show 0 3", synth, 1},
                                       {"TrackFX_Show 0 0", synth, 1},
                                       {"B_SHOWINTCP 0", synth, 1}};
    // The second start repeats the three calls with a count of 2, which makes six entries in
    // order.
    auto twice = once;
    for (const auto& call : once)
        twice.push_back({call.call, call.track, 2});
    EXPECT_EQ(windowCalls, twice);
    EXPECT_EQ(page.refreshes, (juce::StringArray{"react", "react"}));

    EXPECT_NE(ReaperApi::TrackFX_GetFloatingWindow(synth, 0), nullptr);
    // Asked of FX 1, because FX 0 counts as open through its floating window even when the chain
    // is closed.
    EXPECT_FALSE(ReaperApi::TrackFX_GetOpen(synth, 1));
    EXPECT_EQ(info(synth, "B_SHOWINTCP"), 0.0);
    EXPECT_TRUE(page.undoManager->getUndoDescriptions().isEmpty());
}

TEST_F(PageStart, ClearingTheCanvasStartsOverWithOneSlotInOneStep)
{
    auto slots = group(IDs::Slots);
    // Only this slot names a track; the second one is left without a GUID to cover that case.
    slots.getChild(0).setProperty("TrackGUID", "AB01", nullptr);
    juce::ValueTree second{"Slot2"};
    second.setProperty("id", "slot-2", nullptr);
    slots.appendChild(second, nullptr);
    // The range the listener gives a knob when undo brings it back.
    auto knob = addKnob("knob-a", 0, 0);
    knob.setProperty("UserMin", 20.0, nullptr);
    knob.setProperty("UserMax", 20000.0, nullptr);
    addNode(macro, "Param1", "control-a");
    addNode(group(IDs::Comments), "Comment", "comment-a");
    page.extension->paramLinkManager.pendingTrackDeletions.clear();
    page.extension->stateReloaded = false;
    // The setup must leave no steps behind, or the check for a single "Clear Canvas" step would
    // fail.
    page.undoManager->clearUndoHistory();
    const auto before = page.root.toXmlString();

    send(page_events::onClearCanvas, object({}));

    EXPECT_EQ(group(IDs::Params).getNumChildren(), 0);
    EXPECT_EQ(group(IDs::Macros).getNumChildren(), 0);
    EXPECT_EQ(group(IDs::Comments).getNumChildren(), 0);
    ASSERT_EQ(slots.getNumChildren(), 1);
    const auto onlySlot = slots.getChild(0);
    EXPECT_EQ(onlySlot.getType().toString(), "Slot1");
    EXPECT_EQ(onlySlot[IDs::Name].toString(), "Slot1");
    EXPECT_EQ(onlySlot[IDs::theme].toString(), "cyberpunk");
    // The id is generated, so only its prefix is fixed; the selection has to name the same id.
    const auto newId = onlySlot["id"].toString();
    EXPECT_TRUE(newId.startsWith("slot-"));
    EXPECT_EQ(page.root[IDs::selected_slot].toString(), newId);
    // One entry for each removed slot in slot order, empty for the slot without a track GUID.
    EXPECT_EQ(page.extension->paramLinkManager.pendingTrackDeletions,
              (std::vector<juce::String>{"AB01", ""}));
    EXPECT_TRUE(page.extension->stateReloaded.load());
    // The handler itself sends the page neither a refresh nor a script; it leaves the reload flag
    // set instead.
    EXPECT_TRUE(page.refreshes.isEmpty());
    EXPECT_TRUE(page.scripts.isEmpty());
    EXPECT_EQ(page.undoManager->getUndoDescriptions(), juce::StringArray{"Clear Canvas"});

    // Undo brings every node and slot back, and the selection with them.
    page.undoManager->undo();
    // Compares the whole tree, so the knob's range and the selected slot count as well as the
    // nodes.
    EXPECT_EQ(page.root.toXmlString(), before);
}

TEST_F(PageStart, ClearingAnEmptyCanvasStillMakesTheSlot)
{
    // Removes the children but keeps the group nodes, which the handler still needs to find.
    for (const auto& type : {IDs::Params, IDs::Macros, IDs::Comments, IDs::Slots})
        group(type).removeAllChildren(nullptr);
    page.undoManager->clearUndoHistory();

    send(page_events::onClearCanvas, object({}));
    EXPECT_EQ(group(IDs::Slots).getNumChildren(), 1);
    // Adding the slot is a change in itself, so a step is made although nothing was cleared.
    EXPECT_EQ(page.undoManager->getUndoDescriptions(), juce::StringArray{"Clear Canvas"});
    EXPECT_TRUE(page.extension->stateReloaded.load());
}

TEST_F(PageStart, FocusMovingBetweenFieldsEndsSet)
{
    send(page_events::onTextInputFocus, object({}));
    EXPECT_TRUE(textInputHasFocus);
    // Moving between fields sends the blur of the old field before the focus of the new one, so
    // the last event decides.
    send(page_events::onTextInputBlur, object({}));
    send(page_events::onTextInputFocus, object({}));
    EXPECT_TRUE(textInputHasFocus);
    // A blur without any payload must clear the flag too.
    send(page_events::onTextInputBlur, juce::var());
    EXPECT_FALSE(textInputHasFocus);
}
