// The handler frame's undo grouping against the real undo manager: gestures,
// named and unnamed steps, batches and pending names, through the page
// host's event dispatch.

#include "foundation/shared/Identifiers.h"
#include "support/RecordingWebView.h"
#include "support/VarObject.h"
#include "pagechannel/protocol/PageUpdateBatch.h"
#include "handlers/events/EventRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

using test_support::object;

// Handlers built from the frame's helpers as the page's handlers use them.

// A gesture-governed value write of a macro (as "REACT_PARAM_CHANGED").
void valueWrite(EventContext& context, const juce::var& payload)
{
    beginGestureWrite(context);
    auto macro = context.findMacro(readText(payload, "parentId"));
    if (macro.isValid())
        macro.setProperty(IDs::Value, readNumber(payload, "val"), &context.undoManager);
}

void editStarted(EventContext& context, const juce::var&)
{
    gestureStarted(context);
}

void editEnded(EventContext& context, const juce::var&)
{
    gestureEnded(context);
}

// A named step that may find no node (as "MACRO_LABEL_CHANGED").
void labelChange(EventContext& context, const juce::var& payload)
{
    context.beginNamedTransaction("Label Change");
    auto macro = context.findMacro(readText(payload, "id"));
    if (macro.isValid())
        macro.setProperty(IDs::Text, readText(payload, "label"), &context.undoManager);
}

// A theme propagation over the macros: its own step unless inside a batch.
void propagateTheme(EventContext& context, const juce::String& theme)
{
    BatchScope batch(context);
    if (!batch.wasInBatch())
        context.beginNamedTransaction("Theme Change");
    for (auto node : context.group(IDs::Macros))
        node.setProperty(IDs::theme, theme, &context.undoManager);
}

// The selected slot's theme and the propagation in one step (as
// "SLOT_THEME_CHANGED").
void slotThemeChanged(EventContext& context, const juce::var& payload)
{
    BatchScope batch(context);
    if (!batch.wasInBatch())
        context.beginNamedTransaction("Theme Change");
    const auto theme = readText(payload, "theme");
    auto slot = context.findSlot(context.root[IDs::selected_slot].toString());
    if (slot.isValid())
        slot.setProperty(IDs::theme, theme, &context.undoManager);
    propagateTheme(context, theme);
}

// A batch of its own around the slot theme change, beginning no step.
void batchAroundSlotTheme(EventContext& context, const juce::var& payload)
{
    BatchScope batch(context);
    slotThemeChanged(context, payload);
}

// A compound command whose first name is replaced before any change (as
// "ADD_LFO_AND_CONNECT").
void addLfoAndConnect(EventContext& context, const juce::var&)
{
    context.beginNamedTransaction("Add LFO & Connect");
    context.beginNamedTransaction("Add LFO");
    juce::ValueTree lfo{"LFO1"};
    lfo.setProperty(IDs::id, "lfo-1", nullptr);
    context.group(IDs::Macros).appendChild(lfo, &context.undoManager);
}

void undo(EventContext& context, const juce::var&)
{
    context.undoManager.undo();
}

juce::var write(double value)
{
    return object({{"parentId", "macro-1"}, {"nodeType", "macro"}, {"val", value}});
}

const juce::var grab = object({{"parentId", "macro-1"}, {"nodeType", "macro"}});

// A page host on an instance of its own, with one macro at 0.5.
struct Page
{
    Page()
    {
        macro.setProperty(IDs::id, "macro-1", nullptr);
        macro.setProperty(IDs::Value, 0.5, nullptr);
        macro.setProperty(IDs::Text, "Macro 1", nullptr);
        view.root.getChildWithName(IDs::Macros).appendChild(macro, nullptr);
        view.undoManager->clearUndoHistory();
    }

    void send(PageEventHandler handler, const juce::var& payload)
    {
        const PageEventEntry entry{"TEST_EVENT", PageEventKind::event, handler};
        view.receivePageEvent(entry, payload, nullptr);
    }

    // Step names, oldest first.
    juce::StringArray steps() const
    {
        auto names = view.undoManager->getUndoDescriptions();
        std::reverse(names.begin(), names.end());
        return names;
    }

    juce::String xml() const { return view.root.toXmlString(); }

    RecordingWebView view;
    juce::ValueTree macro{"Macro1"};
};

struct Event
{
    PageEventHandler handler;
    juce::var payload;
};

struct Case
{
    const char* what;
    std::vector<Event> events;
    juce::StringArray steps; // the new steps, oldest first
    double value;            // the macro's value at the end
    size_t lastStepBegins;   // the event before which the last step began
};
} // namespace

TEST(UndoGrouping, EventSequencesMakeTheStepsTheirRulesSay)
{
    const Case cases[] = {
        {"a drag is one step",
         {{editStarted, grab},
          {valueWrite, write(0.2)},
          {valueWrite, write(0.3)},
          {valueWrite, write(0.4)},
          {editEnded, grab}},
         {""},
         0.4,
         0},
        {"two drags are two steps",
         {{editStarted, grab},
          {valueWrite, write(0.2)},
          {editEnded, grab},
          {editStarted, grab},
          {valueWrite, write(0.3)},
          {valueWrite, write(0.35)},
          {editEnded, grab}},
         {"", ""},
         0.35,
         3},
        {"writes right after the editor opened share one step",
         {{valueWrite, write(0.2)}, {valueWrite, write(0.3)}},
         {""},
         0.3,
         0},
        {"a write without a gesture joins the named step before it",
         {{valueWrite, write(0.2)},
          {labelChange, object({{"id", "macro-1"}, {"label", "Lead"}})},
          {valueWrite, write(0.3)}},
         {"", "Label Change"},
         0.3,
         1},
        {"a grab after gesture-less writes ends their grouping",
         {{valueWrite, write(0.2)},
          {valueWrite, write(0.25)},
          {editStarted, grab},
          {valueWrite, write(0.3)},
          {valueWrite, write(0.4)},
          {editEnded, grab}},
         {"", ""},
         0.4,
         2},
        {"a named step that finds no node leaves no step",
         {{labelChange, object({{"id", "macro-9"}, {"label", "Lead"}})}},
         {},
         0.5,
         0},
        {"a later begin replaces a pending name", {{addLfoAndConnect, {}}}, {"Add LFO"}, 0.5, 0},
        {"a batch keeps the propagation in its one step",
         {{slotThemeChanged, object({{"theme", "neon"}})}},
         {"Theme Change"},
         0.5,
         0},
        {"a batch inside a batch begins no step of its own",
         {{valueWrite, write(0.2)}, {batchAroundSlotTheme, object({{"theme", "neon"}})}},
         {""},
         0.2,
         0},
        {"the first change after an undo starts a new step",
         {{valueWrite, write(0.2)}, {undo, {}}, {valueWrite, write(0.3)}},
         {""},
         0.3,
         2},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Page page;
        juce::String beforeLastStep;
        for (size_t i = 0; i < c.events.size(); ++i)
        {
            if (i == c.lastStepBegins)
                beforeLastStep = page.xml();
            page.send(c.events[i].handler, c.events[i].payload);
        }
        EXPECT_EQ(page.steps(), c.steps);
        EXPECT_DOUBLE_EQ((double)page.macro[IDs::Value], c.value);
        if (c.steps.isEmpty())
        {
            EXPECT_FALSE(page.view.undoManager->canUndo());
            continue;
        }

        const auto after = page.xml();
        ASSERT_TRUE(page.view.undoManager->undo());
        EXPECT_EQ(page.xml(), beforeLastStep) << "one undo takes back the whole last step";
        ASSERT_TRUE(page.view.undoManager->redo());
        EXPECT_EQ(page.xml(), after);
    }
}

TEST(UndoGrouping, BatchesAndTheGuardRestoreTheValueFromBeforeOnEveryWayOut)
{
    RecordingWebView view;
    EventContext context(view);
    {
        BatchScope outer(context);
        EXPECT_FALSE(outer.wasInBatch());
        EXPECT_TRUE(inBatch(context));
        [&]
        {
            BatchScope inner(context);
            EXPECT_TRUE(inner.wasInBatch());
            if (inBatch(context))
                return; // an early way out restores as well
        }();
        EXPECT_TRUE(view.batchInProgress) << "the inner batch gives back the outer state";
    }
    EXPECT_FALSE(view.batchInProgress);

    {
        StructuralChangeScope outer(context);
        {
            StructuralChangeScope inner(context);
            EXPECT_TRUE(view.structuralChangeGuard);
        }
        EXPECT_TRUE(view.structuralChangeGuard);
    }
    EXPECT_FALSE(view.structuralChangeGuard);
    EXPECT_TRUE(view.startNewTransactionOnNextChange) << "a new page starts a new step";
}

// While the guard is held, the instance's tree listeners tell the page
// nothing of a node that the coming refresh brings anyway.
TEST(UndoGrouping, TheGuardKeepsTheListenersNoticesFromThePage)
{
    RecordingWebView view;
    EventContext context(view);
    context.pageUpdates.webView = &view;
    auto addMacro = [&](const juce::String& id)
    {
        juce::ValueTree macro{"Macro" + id.getLastCharacters(1)};
        macro.setProperty(IDs::id, id, nullptr);
        context.group(IDs::Macros).appendChild(macro, &context.undoManager);
    };

    {
        StructuralChangeScope guard(context);
        EXPECT_TRUE(isApplyingPageChange(context.pageUpdates.webView));
        addMacro("macro-1");
    }
    EXPECT_TRUE(view.scripts.isEmpty());

    addMacro("macro-2");
    ASSERT_EQ(view.scripts.size(), 1);
    EXPECT_TRUE(view.scripts[0].contains("handleNodeAdded")) << view.scripts[0];
    context.pageUpdates.webView = nullptr;
}
