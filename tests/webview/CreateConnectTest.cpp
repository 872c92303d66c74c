// Create-and-connect commands: a new macro, LFO or knob for the last touched
// REAPER parameter, made at the snapped drop point (below it, clear of the
// slot's nodes, when one is in the way) and linked in one undo step, and a
// direct connection between existing nodes.

#include "support/PageEventProject.h"

#include "editing/graph/NodeLookup.h"
#include "support/ScopedUserSetting.h"
#include "handlers/events/CreateConnectEvents.h"

#include <gtest/gtest.h>

namespace
{
using test_support::object;

// Fixture with one macro and one knob to connect. The commands append what they create, so the
// tests read the last macro and the second knob.
class CreateConnect : public PageEventProject
{
protected:
    CreateConnect()
    {
        addSynthAndBus();
        knob = addKnob("knob-a", 0, 0);
        // The history is cleared after the setup so that steps() lists only what a command adds.
        page.undoManager->clearUndoHistory();
    }

    juce::ValueTree macros() const { return page.root.getChildWithName(IDs::Macros); }
    juce::ValueTree params() const { return page.root.getChildWithName(IDs::Params); }
    juce::ValueTree lastMacro() const { return macros().getChild(macros().getNumChildren() - 1); }

    // One undo puts "Macros" back as it was and removes any knob made.
    void expectOneUndoRestores(const juce::String& macrosBefore, int knobsBefore)
    {
        // A failed ASSERT leaves only this helper, not the calling test. The step count comes
        // first because one undo proves nothing if the command made several steps.
        ASSERT_EQ(steps().size(), 1);
        page.undoManager->undo();
        EXPECT_EQ(macros().toXmlString(), macrosBefore);
        EXPECT_EQ(params().getNumChildren(), knobsBefore);
    }

    juce::ValueTree knob;
};
} // namespace

TEST_F(CreateConnect, AMacroAtTheSnappedDropPointLinkedToTheTargetIsOneStep)
{
    struct Case
    {
        const char* smallGrid;
        int x, y;
    };
    // On the large grid (250, -30) becomes (200, -200): the snap goes down to a multiple of 200,
    // where cutting toward zero would give y = 0. The small grid leaves both values as they are.
    for (const auto& c : {Case{"0", 200, -200}, Case{"1", 250, -30}})
    {
        SCOPED_TRACE(c.smallGrid);
        ScopedUserSetting grid("global.smallGrid", c.smallGrid);
        const auto before = macros().toXmlString();
        page.refreshes.clear();
        send(page_events::onAddMacroAndConnect,
             object({{"x", 250}, {"y", -30}, {"targetId", "knob-a"}}));

        const auto created = lastMacro();
        EXPECT_TRUE(created.getType().toString().startsWith("Macro"));
        EXPECT_EQ(static_cast<int>(created[IDs::X]), c.x);
        EXPECT_EQ(static_cast<int>(created[IDs::Y]), c.y);
        ASSERT_EQ(created.getNumChildren(), 1);
        // The link sits inside the new macro and has the type of its target, the knob.
        EXPECT_EQ(created.getChild(0).getType(), knob.getType());
        EXPECT_EQ(steps(), juce::StringArray{"Add Macro & Connect"});
        EXPECT_EQ(page.refreshes.size(), 1);
        // New transactions are held back only while the command runs; if this stayed set, later
        // edits would run into its step.
        EXPECT_FALSE(page.extension->suppressNewTransactions);
        expectOneUndoRestores(before, 1);
        // An undone step can still be redone, so the history is emptied before the next grid.
        page.undoManager->clearUndoHistory();
    }
}

TEST_F(CreateConnect, ANodeDroppedOnTheSlotsNodesSettlesAtTheNearestFreePlace)
{
    // "Macro1" and the knob both lie at (0, 0); every drop lands on them.
    touchFilterCutoff();
    // One payload serves both commands: the macro needs the target id, the knob needs the source
    // id. The point (30, 30) snaps to (0, 0), which is taken.
    auto drop = object({{"x", 30}, {"y", 30}, {"targetId", "knob-a"}, {"sourceId", "macro-1"}});
    send(page_events::onAddMacroAndConnect, drop);
    EXPECT_EQ(static_cast<int>(lastMacro()[IDs::X]), 200) << "the nearest free place: right";
    EXPECT_EQ(static_cast<int>(lastMacro()[IDs::Y]), 0);
    // Removing the macro frees (200, 0) again, so the knob below can settle at the same place.
    page.undoManager->undo();

    // A knob for the last touched parameter the same way.
    send(page_events::onAddLastTouchedAndConnect, drop);
    ASSERT_EQ(params().getNumChildren(), 2);
    EXPECT_EQ(static_cast<int>(params().getChild(1)[IDs::X]), 200);
    EXPECT_EQ(static_cast<int>(params().getChild(1)[IDs::Y]), 0);
}

TEST_F(CreateConnect, AnLfoLinksToAKnobOrDrivesAnotherLfosHandle)
{
    auto before = macros().toXmlString();
    send(page_events::onAddLfoAndConnect, object({{"x", 0}, {"y", 0}, {"targetId", "knob-a"}}));
    const auto lfoId = lastMacro()["id"].toString();
    ASSERT_EQ(lastMacro().getNumChildren(), 2); // its curve's "Props" and the link
    EXPECT_EQ(steps(), juce::StringArray{"Add LFO"});
    expectOneUndoRestores(before, 1);

    // Toward an LFO's morph handle: the new LFO drives its morph value.
    page.undoManager->clearUndoHistory();
    // The LFO made above is gone after the undo, so another one is created as the target.
    send(page_events::onAddLfoAndConnect, object({{"x", 0}, {"y", 0}, {"targetId", "knob-a"}}));
    const auto target = lastMacro();
    // Creating the target must not count as a step of the command under test.
    page.undoManager->clearUndoHistory();
    before = macros().toXmlString();
    send(page_events::onAddLfoAndConnect,
         object({{"x", 400}, {"y", 0}, {"targetId", target["id"]}, {"targetHandle", "morph"}}));
    juce::ValueTree entry;
    // A new LFO also holds its "Props", so the link is picked out by the type of its target and
    // not by position.
    for (const auto& child : lastMacro())
        if (child.getType() == target.getType())
            entry = child;
    ASSERT_TRUE(entry.isValid());
    // The handle "morph" is stored as the property "morphValue".
    EXPECT_EQ(entry[IDs::destProp].toString(), "morphValue");
    expectOneUndoRestores(before, 1);
}

TEST_F(CreateConnect, LastTouchedMakesAKnobLinkedFromTheSourceInOneStep)
{
    page.undoManager->clearUndoHistory();
    const auto payload = object({{"x", 210}, {"y", 390}, {"sourceId", "macro-1"}});

    // Nothing touched: nothing changes and the page is not refreshed.
    const auto untouched = page.root.toXmlString();
    // Without a touched parameter the command has to end before it opens a transaction, or an
    // empty step could remain.
    send(page_events::onAddLastTouchedAndConnect, payload);
    EXPECT_EQ(page.root.toXmlString(), untouched);
    EXPECT_TRUE(steps().isEmpty());
    EXPECT_TRUE(page.refreshes.isEmpty());

    touchFilterCutoff();
    const auto before = macros().toXmlString();
    send(page_events::onAddLastTouchedAndConnect, payload);
    ASSERT_EQ(params().getNumChildren(), 2);
    // Both coordinates snap down: 210 and 390 become 200, where rounding to the nearest multiple
    // would put y at 400.
    EXPECT_EQ(static_cast<int>(params().getChild(1)[IDs::X]), 200);
    EXPECT_EQ(static_cast<int>(params().getChild(1)[IDs::Y]), 200);
    const auto newKnob = params().getChild(1);
    EXPECT_EQ(static_cast<int>(newKnob[IDs::Param]), 1);
    ASSERT_EQ(macro.getNumChildren(), 1);
    EXPECT_EQ(macro.getChild(0).getType(), newKnob.getType());
    // The knob and its link are two changes in different lists, yet they share one unnamed step.
    EXPECT_EQ(steps(), juce::StringArray{""});
    EXPECT_EQ(page.refreshes.size(), 1);
    EXPECT_FALSE(page.extension->suppressNewTransactions);
    expectOneUndoRestores(before, 1);
}

TEST_F(CreateConnect, LastTouchedForALinkReplacesItsUnassignedEntry)
{
    // A link that has a source but no target yet.
    addNode(macro, "UnAssigned", "control-1");
    page.undoManager->clearUndoHistory();
    touchFilterCutoff();
    const auto before = macros().toXmlString();

    send(page_events::onAddLastTouchedAndConnectControl,
         object({{"x", 0}, {"y", 0}, {"controlId", "control-1"}}));
    ASSERT_EQ(params().getNumChildren(), 2);
    // Still one entry with the same id, now of the new knob's type. The type of a ValueTree is
    // fixed, so the entry is replaced, not altered.
    ASSERT_EQ(macro.getNumChildren(), 1);
    EXPECT_EQ(macro.getChild(0).getType(), params().getChild(1).getType());
    EXPECT_EQ(macro.getChild(0)["id"].toString(), "control-1");
    EXPECT_EQ(steps(), juce::StringArray{""});
    expectOneUndoRestores(before, 1);
}

TEST_F(CreateConnect, ADirectConnectionIsForwardedAsItsOwnStep)
{
    send(page_events::onDirectKnobConnection,
         object({{"sourceId", "macro-1"}, {"targetId", "knob-a"}}));
    // The id is taken from the first child of the first macro and then looked up across all
    // macros, which shows that the link exists and can be found by its id.
    EXPECT_TRUE(findControlById(macros(), macros().getChild(0).getChild(0)["id"]).isValid());
    // The connection makes its own unnamed step without any create command around it.
    EXPECT_EQ(steps(), juce::StringArray{""});
    EXPECT_EQ(page.refreshes.size(), 1);
}
