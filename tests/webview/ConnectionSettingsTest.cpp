// Re-homing links under a new source, link and node settings with their undo
// grouping, and themes travelling downstream along links.

#include "support/PageEventProject.h"

#include "handlers/events/ThemePropagation.h"
#include "handlers/events/ConnectionEvents.h"
#include "handlers/events/SettingsEvents.h"

#include <gtest/gtest.h>

namespace
{
using test_support::object;

// Fixture for links, which are stored as entries beneath their source. The tests compare entries,
// refreshes and undo steps, often through the XML of the whole tree.
class Links : public PageEventProject
{
protected:
    Links() { addSynthAndBus(); }

    juce::ValueTree macros() const { return page.root.getChildWithName(IDs::Macros); }

    // A link is a child of its source: the node type names the target and the id names the link.
    // Entries with the same id under several parents belong to one link, and an entry directly
    // under "Macros" has no source yet.
    juce::ValueTree entry(juce::ValueTree parent, const juce::String& type, const juce::String& id)
    {
        return addNode(parent, type, id);
    }

    juce::String xml() const { return page.root.toXmlString(); }

    // The entry `id` directly under `parent`.
    static juce::ValueTree childWithId(const juce::ValueTree& parent, const juce::String& id)
    {
        return parent.getChildWithProperty(IDs::id, id);
    }
};
} // namespace

// One link with two targets is given a source. Both entries have to move together, keep their
// order and take the macro's theme, as do the knobs they point at.
TEST_F(Links, AFreeLinkReHomedUnderAMacroMovesAllEntriesAndTakesItsTheme)
{
    auto k3 = addKnob("knob-3", 0, 0);
    auto k7 = addKnob("knob-7", 0, 1);
    macro.setProperty(IDs::theme, "ocean", nullptr);
    // The two entries share an id but have different types, so they are one link to two knobs.
    auto first = entry(macros(), k3.getType().toString(), "control-x");
    auto second = entry(macros(), k7.getType().toString(), "control-x");
    // Entries nested under a source take its theme and the slot shown when
    // added, outside the undo history; the undo of the move gives them back
    // their own theme, and no slot to entries that had none.
    first.setProperty(IDs::theme, "sunset", nullptr);
    second.setProperty(IDs::theme, "sunset", nullptr);
    // The slot is removed from the entries and a shown slot is set on the page, so that an undo
    // which left a slot on them would show up in the XML comparison.
    first.removeProperty(IDs::selected_slot, nullptr);
    second.removeProperty(IDs::selected_slot, nullptr);
    page.root.setProperty(IDs::selected_slot, "slot-shown", nullptr);
    // The setup above is written without the undo manager or cleared here, so the single undo at
    // the end can only take back the event.
    page.undoManager->clearUndoHistory();
    const auto before = xml();

    send(page_events::onUpdateModConnection,
         object({{"macroId", "macro-1"}, {"controlId", "control-x"}}));

    ASSERT_EQ(macro.getNumChildren(), 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(macro.getChild(i)[IDs::id].toString(), "control-x");
        EXPECT_EQ(macro.getChild(i)[IDs::theme].toString(), "ocean");
    }
    // The order of the entries survives the move; each type still names its own knob.
    EXPECT_TRUE(macro.getChild(0).hasType(k3.getType()));
    EXPECT_TRUE(macro.getChild(1).hasType(k7.getType()));
    EXPECT_EQ(k3[IDs::theme].toString(), "ocean");
    EXPECT_EQ(k7[IDs::theme].toString(), "ocean");
    EXPECT_EQ(page.refreshes, juce::StringArray{"updateModConnection"});
    // The guard may be raised only while the event runs; left up, it would outlast the change it
    // belongs to.
    EXPECT_FALSE(page.structuralChangeGuard);

    // The knobs and the link take the theme in the move's step; the
    // propagation changes nothing more, so no second step.
    EXPECT_EQ(steps(), juce::StringArray{"Connection Change"});
    page.undoManager->undo();
    EXPECT_EQ(xml(), before);
}

// Giving a link to an LFO a source together with a handle takes two undo steps: the move first,
// then the handle's property and the theme passed on to the LFO and its own link.
TEST_F(Links, ALinkToAnLfoReHomedWithAHandleIsTwoSteps)
{
    macro.setProperty(IDs::theme, "ocean", nullptr);
    auto lfo = addNode(macros(), "LFO1", "lfo-1");
    auto lfoEntry = entry(lfo, "Param9", "control-l");
    // This entry has the same type as the LFO beside it, and both lie directly under "Macros".
    // Only the id tells the free link from the LFO it targets.
    entry(macros(), "LFO1", "control-y").setProperty(IDs::theme, "ocean", nullptr);
    page.undoManager->clearUndoHistory();
    const auto before = xml();

    send(page_events::onUpdateModConnection,
         object({{"macroId", "macro-1"}, {"controlId", "control-y"}, {"targetHandle", "input"}}));

    auto link = childWithId(macro, "control-y");
    ASSERT_TRUE(link.isValid());
    EXPECT_EQ(lfo[IDs::theme].toString(), "ocean");
    EXPECT_EQ(lfoEntry[IDs::theme].toString(), "ocean");
    // The handle "input" is stored under the property name "freeRate".
    EXPECT_EQ(link[IDs::destProp].toString(), "freeRate");
    EXPECT_EQ(steps(), juce::StringArray({"Connection Change", "Theme Change"}));

    // The first undo takes back the theme and destProp but leaves the link under the macro, which
    // shows that destProp is written in the second step. The second undo returns the link to the
    // top level.
    page.undoManager->undo();
    EXPECT_FALSE(lfo.hasProperty(IDs::theme));
    EXPECT_FALSE(link.hasProperty(IDs::destProp));
    EXPECT_EQ(link.getParent(), macro);
    page.undoManager->undo();
    EXPECT_EQ(xml(), before);
}

// Moves a link without a target and then a link with two entries, and checks that destProp is
// written only where a handle has a property to name.
TEST_F(Links, ReHomingKeepsUnassignedEntriesAndMapsOnlyKnownHandles)
{
    auto lfo = addNode(macros(), "LFO1", "lfo-1");
    auto k = addKnob("knob-1", 0, 0);
    entry(macro, "UnAssigned", "control-u");
    // Two entries of one link, one free and one already under the macro. The event has to collect
    // both from their different parents.
    entry(macros(), k.getType().toString(), "control-m");
    entry(macro, k.getType().toString(), "control-m");
    page.undoManager->clearUndoHistory();

    send(page_events::onUpdateModConnection,
         object({{"macroId", "lfo-1"}, {"controlId", "control-u"}, {"targetHandle", "value"}}));
    const auto unassigned = childWithId(lfo, "control-u");
    // The entry keeps its type, as it still has no target, and the handle "value" leaves no
    // destProp on it.
    EXPECT_TRUE(unassigned.hasType("UnAssigned"));
    EXPECT_FALSE(unassigned.hasProperty(IDs::destProp));

    // The first entry found (the top-level one) is the link the handle
    // names; the nested one follows it under the new source.
    send(page_events::onUpdateModConnection,
         object({{"macroId", "lfo-1"}, {"controlId", "control-m"}, {"targetHandle", "morph"}}));
    // Three children: the unassigned entry moved before, then the two entries of "control-m" in
    // the order they were found.
    ASSERT_EQ(lfo.getNumChildren(), 3);
    EXPECT_EQ(lfo.getChild(1)[IDs::destProp].toString(), "morphValue");
    EXPECT_EQ(lfo.getChild(2)[IDs::id].toString(), "control-m");
    EXPECT_FALSE(lfo.getChild(2).hasProperty(IDs::destProp));

    // A source that does not exist: nothing, and no refresh.
    const auto before = xml();
    // The earlier moves refreshed the page, so the list is emptied to make the check for no
    // refresh meaningful.
    page.refreshes.clear();
    send(page_events::onUpdateModConnection,
         object({{"macroId", "macro-9"}, {"controlId", "control-m"}}));
    EXPECT_EQ(xml(), before);
    EXPECT_TRUE(page.refreshes.isEmpty());
}

// Runs each setting event against a link with entries under two sources. Both entries have to
// change in one unnamed step, and a link with another id must stay as it is.
TEST_F(Links, SettingsEventsWriteEveryEntryWithTheirUndoGrouping)
{
    auto lfo = addNode(macros(), "LFO1", "lfo-1");
    auto k = addKnob("knob-1", 0, 0);
    auto a = entry(macro, k.getType().toString(), "control-s");
    auto b = entry(lfo, k.getType().toString(), "control-s");
    auto other = entry(macro, "UnAssigned", "control-o");

    // Each row pairs a handler with its payload and the property it should write, so one loop can
    // check them alike.
    struct Case
    {
        void (*handler)(EventContext&, const juce::var&);
        juce::var payload;
        const char* property;
        juce::var expected;
    };
    // The setting key is case-sensitive: "Bypass" and "Bipolar" write properties of those names,
    // while "bypass" writes "Direction". The skew is sent as text, and text is expected back.
    const Case cases[] = {
        {page_events::onControlModDepthChanged, object({{"id", "control-s"}, {"modDepth", -0.25}}),
         "ModDepth", -0.25},
        {page_events::onControlSkewChanged, object({{"id", "control-s"}, {"skew", "0.3"}}), "Skew",
         "0.3"},
        {page_events::onControlSettingChanged,
         object({{"id", "control-s"}, {"key", "Bypass"}, {"value", true}}), "Bypass", true},
        {page_events::onControlSettingChanged,
         object({{"id", "control-s"}, {"key", "Bipolar"}, {"value", true}}), "Bipolar", true},
        {page_events::onControlSettingChanged,
         object({{"id", "control-s"}, {"key", "bypass"}, {"value", true}}), "Direction", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.property);
        page.undoManager->clearUndoHistory();
        // The flag is raised before every row so that its change starts a transaction of its own
        // instead of joining the previous one.
        page.startNewTransactionOnNextChange = true;
        send(c.handler, c.payload);
        EXPECT_EQ(a[c.property], c.expected);
        EXPECT_EQ(b[c.property], c.expected);
        EXPECT_FALSE(other.hasProperty(c.property));
        EXPECT_EQ(steps(), juce::StringArray{""});
        // A single undo must remove the property from both entries, which had none before.
        page.undoManager->undo();
        EXPECT_FALSE(a.hasProperty(c.property));
        EXPECT_FALSE(b.hasProperty(c.property));
    }
}

// Depth changes between the start and end of an edit merge into one step, while each setting
// change opens its own.
TEST_F(Links, DepthChangesOfOneDragAreOneStepAndSettingsEachOpenOne)
{
    auto k = addKnob("knob-1", 0, 0);
    auto a = entry(macro, k.getType().toString(), "control-s");
    // Set outside the undo history as the value the last undo has to bring back.
    a.setProperty(IDs::ModDepth, 0.5, nullptr);
    page.undoManager->clearUndoHistory();

    send(page_events::onParamEditStarted, object({}));
    // The values 0.1 and 0.2 get no steps of their own; undoing the drag goes straight from 0.3 to
    // 0.5.
    for (double d : {0.1, 0.2, 0.3})
        send(page_events::onControlModDepthChanged, object({{"id", "control-s"}, {"modDepth", d}}));
    send(page_events::onParamEditEnded, object({}));
    EXPECT_EQ(steps().size(), 1);

    for (bool v : {true, false})
        send(page_events::onControlSettingChanged,
             object({{"id", "control-s"}, {"key", "Bypass"}, {"value", v}}));
    // One step for the drag plus two for the settings, hence the three undos below.
    EXPECT_EQ(steps().size(), 3);

    page.undoManager->undo();
    page.undoManager->undo();
    page.undoManager->undo();
    EXPECT_EQ(static_cast<double>(a[IDs::ModDepth]), 0.5);
}

TEST_F(Links, RangeWritesOnlyDifferingBoundsWithoutUndo)
{
    auto a = entry(macro, "UnAssigned", "control-r");
    a.setProperty(IDs::Min, 0.1, nullptr);
    a.setProperty(IDs::Max, 0.9, nullptr);
    page.undoManager->clearUndoHistory();

    // 0.1 in single precision equals the stored 0.1: untouched.
    send(page_events::onControlRangeChanged,
         object({{"id", "control-r"}, {"rangeMin", 0.10000000001}, {"rangeMax", 0.7}}));
    EXPECT_EQ(static_cast<double>(a[IDs::Min]), 0.1);
    // The new bound is stored in double precision: a value narrowed to float would not equal 0.7
    // here.
    EXPECT_EQ(static_cast<double>(a[IDs::Max]), 0.7);
    // The maximum did change, yet nothing can be undone, because range changes bypass the undo
    // manager.
    EXPECT_FALSE(page.undoManager->canUndo());
}

// Node settings join whatever transaction is open, whereas the macro colour and the main theme
// each start a named one.
TEST_F(Links, NodeSettingsColourAndMainTheme)
{
    auto k = addKnob("knob-1", 0, 0);
    page.undoManager->clearUndoHistory();

    // The open transaction makes the difference visible: a handler that began its own would add a
    // second name to the steps.
    page.undoManager->beginNewTransaction("Outer");
    send(page_events::onNodeSettingChanged,
         object({{"id", "knob-1"}, {"key", "decimals"}, {"value", 2}}));
    send(page_events::onNodeSettingChanged,
         object({{"id", "macro-1"}, {"key", "showModArcs"}, {"value", true}}));
    // An id that matches no node must be ignored without disturbing the open step.
    send(page_events::onNodeSettingChanged,
         object({{"id", "nothing"}, {"key", "x"}, {"value", 1}}));
    EXPECT_EQ(static_cast<int>(k["decimals"]), 2);
    EXPECT_TRUE(static_cast<bool>(macro["showModArcs"]));
    // A key that cannot name an XML attribute would spoil the saved state.
    const auto properties = k.getNumProperties();
    // The property count is compared because a bad key would add a property, whatever its value.
    send(page_events::onNodeSettingChanged, object({{"id", "knob-1"}, {"key", ""}, {"value", 1}}));
    send(page_events::onNodeSettingChanged,
         object({{"id", "knob-1"}, {"key", "a b"}, {"value", 1}}));
    EXPECT_EQ(k.getNumProperties(), properties);
    EXPECT_EQ(steps(), juce::StringArray{"Outer"});

    // The index counts macros from 0. Both -1 and 5 lie outside the list and must change neither
    // the tree nor the steps.
    send(page_events::onMacroColorChanged, object({{"idx", 0}, {"color", "ff0000"}}));
    EXPECT_EQ(macro[IDs::Color].toString(), "ff0000");
    const auto before = xml();
    send(page_events::onMacroColorChanged, object({{"idx", -1}, {"color", "00ff00"}}));
    send(page_events::onMacroColorChanged, object({{"idx", 5}, {"color", "00ff00"}}));
    EXPECT_EQ(xml(), before);
    EXPECT_EQ(steps(), juce::StringArray({"Outer", "Macro Color Change"}));

    page.refreshes.clear();
    send(page_events::onThemeChanged, object({{"theme", "ocean"}}));
    EXPECT_EQ(page.root[IDs::theme].toString(), "ocean");
    // The main theme is written on the root only; the macro gets no copy of it.
    EXPECT_FALSE(macro.hasProperty(IDs::theme));
    EXPECT_EQ(page.refreshes, juce::StringArray{"propagateMainTheme"});
    EXPECT_EQ(steps().size(), 3);
    EXPECT_EQ(undoManager.getUndoDescription(), "Theme Change");
}

// The chain is LFO, link, macro, link, knob. A theme set at its head has to reach every part of it
// in one step.
TEST_F(Links, AThemeTravelsFromAnLfoThroughAMacroToAKnob)
{
    auto k = addKnob("knob-1", 0, 0);
    auto lfo = addNode(macros(), "LFO1", "lfo-1");
    // A child of the LFO that is not a link; the propagation must pass it over.
    addNode(lfo, "Props", "");
    // The type "Macro1" makes the macro the target of this link, and that joins the two halves of
    // the chain.
    auto lfoToMacro = entry(lfo, "Macro1", "control-a");
    auto macroToKnob = entry(macro, k.getType().toString(), "control-b");
    page.undoManager->clearUndoHistory();
    const auto before = xml();

    send(page_events::onNodeThemeChanged, object({{"id", "lfo-1"}, {"theme", "ocean"}}));
    for (auto node : {lfo, lfoToMacro, macro, macroToKnob, k})
        EXPECT_EQ(node[IDs::theme].toString(), "ocean") << node.getType().toString();
    EXPECT_NE(lfo.getChildWithName(IDs::Props)[IDs::theme].toString(), "ocean");
    EXPECT_EQ(steps(), juce::StringArray{"Theme Change"});
    EXPECT_EQ(page.refreshes, juce::StringArray{"nodeThemeChanged"});
    EXPECT_FALSE(page.batchInProgress);
    // One undo clears the theme from the whole chain, which also leaves the knob unthemed for the
    // next check.
    page.undoManager->undo();
    EXPECT_EQ(xml(), before);

    // Theming the knob leaves the links that drive it alone.
    send(page_events::onNodeThemeChanged, object({{"id", "knob-1"}, {"theme", "dusk"}}));
    EXPECT_EQ(k[IDs::theme].toString(), "dusk");
    // Propagation runs from source to target only, so a theme set on the knob does not climb back
    // to its link.
    EXPECT_NE(macroToKnob[IDs::theme].toString(), "dusk");
}

// Several nodes can be themed in one event. The list form applies only when "ids" is an array;
// otherwise the single "id" counts.
TEST_F(Links, TheIdsFormIsOneStepAndAStringIdsIsTheSingleForm)
{
    auto k = addKnob("knob-1", 0, 0);
    auto other = addKnob("knob-2", 0, 1);
    auto link = entry(macro, k.getType().toString(), "control-b");
    page.undoManager->clearUndoHistory();

    // "macro-1" brings its link and the first knob along, while "knob-2" is named itself because
    // no link leads to it.
    juce::Array<juce::var> ids{"macro-1", "knob-2"};
    send(page_events::onNodeThemeChanged, object({{"ids", ids}, {"theme", "ocean"}}));
    for (auto node : {macro, link, k, other})
        EXPECT_EQ(node[IDs::theme].toString(), "ocean");
    EXPECT_EQ(steps(), juce::StringArray{"Theme Change"});
    // Two refreshes, one for each id, although there is only one undo step.
    EXPECT_EQ(page.refreshes.size(), 2);

    // "ids" is a string here, so it is not used: "knob-2" changes and the macro keeps "ocean".
    send(page_events::onNodeThemeChanged,
         object({{"ids", "macro-1"}, {"id", "knob-2"}, {"theme", "dusk"}}));
    EXPECT_EQ(other[IDs::theme].toString(), "dusk");
    EXPECT_EQ(macro[IDs::theme].toString(), "ocean");

    // Inside a batch: no step of its own, the flag stays set.
    page.batchInProgress = true;
    page.undoManager->beginNewTransaction("Outer");
    // The two functions are called directly with a context, so that they run inside the batch this
    // test has opened.
    EventContext context(page);
    applyThemeToChildren(context, macro);
    nodeThemeChanged(context, object({{"id", "knob-1"}, {"theme", "sun"}}));
    // The flag belongs to whoever raised it. Lowering it inside would end the outer batch too
    // early, so the test lowers it itself.
    EXPECT_TRUE(page.batchInProgress);
    EXPECT_EQ(undoManager.getUndoDescription(), "Outer");
    page.batchInProgress = false;
}

// Two macros drive each other. Following the links without a stop would never return, so reaching
// the checks is part of the test.
TEST_F(Links, ACycleOfLinksEnds)
{
    auto b = addNode(macros(), "Macro2", "macro-2");
    // The first link lies under "macro-1" and targets "Macro2"; the second lies under "macro-2"
    // and leads back.
    auto aToB = entry(macro, "Macro2", "control-ab");
    auto bToA = entry(b, "Macro1", "control-ba");
    page.undoManager->clearUndoHistory();

    send(page_events::onNodeThemeChanged, object({{"id", "macro-1"}, {"theme", "ocean"}}));
    for (auto node : {macro, aToB, b, bToA})
        EXPECT_EQ(node[IDs::theme].toString(), "ocean");

    // This time the start is a link, not a node: the theme goes on to its target and round the
    // loop to the other macro.
    send(page_events::onNodeThemeChanged, object({{"id", "control-ba"}, {"theme", "dusk"}}));
    for (auto node : {macro, aToB, b, bToA})
        EXPECT_EQ(node[IDs::theme].toString(), "dusk");
    EXPECT_EQ(steps().size(), 2);
}
