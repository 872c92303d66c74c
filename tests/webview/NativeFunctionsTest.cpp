// The page's native functions: nodes made from the canvas menu, the page's
// placement of announced nodes, the editor's collapse and maximise with
// REAPER's floating window, the state tree dump; and the slot's viewport.

#include "support/PageEventProject.h"

#include "support/JucePrinters.h"
#include "support/ScopedUserSetting.h"
#include "editing/graph/NodeLookup.h"
#include "handlers/events/EventRegistry.h"
#include "handlers/events/NativeFunctions.h"
#include "handlers/events/ViewportEvents.h"
#include "window/TopLevelWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using test_support::object;

class NativeFunctions : public PageEventProject
{
protected:
    NativeFunctions() { addSynthAndBus(); }

    juce::ValueTree macros() const { return page.root.getChildWithName(IDs::Macros); }
    juce::ValueTree lastMacro() const { return macros().getChild(macros().getNumChildren() - 1); }

    // Calls the native function as the page does, through the registration.
    int callNative(const char* name, const juce::var& payload)
    {
        int answers = 0;
        const auto options = withPageEvents({}, page);
        for (const auto& [registered, function] : options.getNativeFunctions())
            if (registered.toString() == name)
                function({payload}, [&answers](juce::var) { ++answers; });
        return answers;
    }
};
} // namespace

TEST_F(NativeFunctions, AMacroFromTheCanvasMenuSitsOnTheGridAndNeverAnswers)
{
    for (const auto& [smallGrid, x, y] : {std::tuple{"0", 200, -200}, std::tuple{"1", 250, -30}})
    {
        SCOPED_TRACE(smallGrid);
        ScopedUserSetting grid("global.smallGrid", smallGrid);
        page.undoManager->clearUndoHistory();
        const auto before = page.root.toXmlString();
        const int count = macros().getNumChildren();

        EXPECT_EQ(callNative("requestAddComponent",
                             object({{"type", "macro"}, {"x", 250.7}, {"y", -30}})),
                  0);

        ASSERT_EQ(macros().getNumChildren(), count + 1);
        EXPECT_TRUE(lastMacro()["id"].toString().startsWith("macro-"));
        EXPECT_EQ(static_cast<int>(lastMacro()[IDs::X]), x);
        EXPECT_EQ(static_cast<int>(lastMacro()[IDs::Y]), y);
        EXPECT_EQ(steps(), juce::StringArray{"Add Macro"});
        EXPECT_TRUE(page.refreshes.isEmpty());
        page.undoManager->undo();
        EXPECT_EQ(page.root.toXmlString(), before);
    }
}

TEST_F(NativeFunctions, EachMenuTypeMakesItsNodeInItsOwnStep)
{
    struct Case
    {
        const char* type;
        const char* step;   // null: nothing made, no step
        const char* prefix; // of the new node's type
    };
    for (const auto& c : {Case{"control", "", "UnAssigned"}, Case{"lfo", "Add LFO", "LFO"},
                          Case{"env", "Add ENV", "LFO"}, Case{"Macro", nullptr, nullptr},
                          Case{"lastTouched", nullptr, nullptr}, Case{"", nullptr, nullptr}})
    {
        SCOPED_TRACE(c.type);
        page.undoManager->clearUndoHistory();
        const int count = macros().getNumChildren();
        const int knobCount = page.root.getChildWithName(IDs::Params).getNumChildren();

        send(page_events::onRequestAddComponent,
             object({{"type", c.type}, {"x", 430}, {"y", 610}}));

        EXPECT_EQ(page.root.getChildWithName(IDs::Params).getNumChildren(), knobCount);
        if (c.step == nullptr)
        {
            EXPECT_EQ(macros().getNumChildren(), count);
            EXPECT_TRUE(steps().isEmpty());
            continue;
        }
        ASSERT_EQ(macros().getNumChildren(), count + 1);
        EXPECT_TRUE(lastMacro().getType().toString().startsWith(c.prefix));
        EXPECT_EQ(static_cast<int>(lastMacro()[IDs::X]), 400);
        EXPECT_EQ(static_cast<int>(lastMacro()[IDs::Y]), 600);
        EXPECT_EQ(steps(), juce::StringArray{c.step});
        // Out of the way of the next type's node.
        page.undoManager->undo();
    }
}

TEST_F(NativeFunctions, ANodeFromTheMenuSettlesAtTheNearestFreePlaceAndIsAnnouncedThere)
{
    // An LFO spanning x 0 to 600 at y 400; each request lands on it at (400, 400).
    auto lfo = addNode(macros(), "LFO1", "lfo-in-the-way");
    lfo.setProperty(IDs::X, 0, nullptr);
    lfo.setProperty(IDs::Y, 400, nullptr);
    extension.pageUpdates.webView = &page; // the node-added notices reach the page
    const struct
    {
        const char* type;
        int x, y;
        const char* why;
    } cases[] = {
        {"macro", 600, 400, "right of the LFO"},
        {"control", 600, 400, "right of the LFO"},
        {"lfo", 600, 400, "right of the LFO"},
        {"lastTouched", 600, 400, "right of the LFO"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        page.undoManager->clearUndoHistory();
        page.scripts.clear();
        const bool knob = juce::String(c.type) == "lastTouched";
        if (knob)
            touchFilterCutoff();
        const auto group = page.root.getChildWithName(knob ? IDs::Params : IDs::Macros);
        const int count = group.getNumChildren();

        send(page_events::onRequestAddComponent,
             object({{"type", c.type}, {"x", 430}, {"y", 450}}));

        ASSERT_EQ(group.getNumChildren(), count + 1);
        const auto added = group.getChild(count);
        EXPECT_EQ(static_cast<int>(added[IDs::X]), c.x) << c.why;
        EXPECT_EQ(static_cast<int>(added[IDs::Y]), c.y) << c.why;
        const auto notices = page.scriptsWith("handleNodeAdded");
        ASSERT_EQ(notices.size(), 1);
        const auto place = "\\\"x\\\":" + juce::String(c.x) + ",\\\"y\\\":" + juce::String(c.y);
        EXPECT_TRUE(notices[0].contains(place)) << notices[0];
        page.undoManager->undo();
        EXPECT_EQ(group.getNumChildren(), count) << "one step";
    }
}

TEST_F(NativeFunctions, TheLastTouchedParameterBecomesAKnobOnce)
{
    touchFilterCutoff();
    send(page_events::onRequestAddComponent,
         object({{"type", "lastTouched"}, {"x", 430}, {"y", 610}}));
    const auto params = page.root.getChildWithName(IDs::Params);
    ASSERT_EQ(params.getNumChildren(), 1);
    EXPECT_EQ(static_cast<int>(params.getChild(0)[IDs::Param]), 1);
    EXPECT_EQ(static_cast<int>(params.getChild(0)[IDs::X]), 400);
    EXPECT_EQ(steps(), juce::StringArray{""});

    touchFilterCutoff();
    send(page_events::onRequestAddComponent, object({{"type", "lastTouched"}, {"x", 0}, {"y", 0}}));
    EXPECT_EQ(params.getNumChildren(), 1);
}

TEST_F(NativeFunctions, ThePagePlacesEveryEntryOfALinkButNoKnob)
{
    auto lfo = addNode(macros(), "LFO1", "lfo-1");
    juce::ValueTree props{IDs::Props};
    lfo.appendChild(props, nullptr);
    auto first = addNode(macro, "Param1", "control-a");
    auto second = addNode(lfo, "Param1", "control-a");
    auto knob = addKnob("knob-a", 0, 0);
    knob.setProperty(IDs::X, 0, nullptr);
    page.undoManager->clearUndoHistory();

    EXPECT_EQ(callNative("componentAdded",
                         object({{"nodeId", "control-a"}, {"type", "x"}, {"x", 450}, {"y", 230}})),
              0);
    for (const auto& entry : {first, second})
    {
        EXPECT_EQ(static_cast<int>(entry[IDs::X]), 400);
        EXPECT_EQ(static_cast<int>(entry[IDs::Y]), 200);
    }
    send(page_events::onComponentAdded, object({{"nodeId", "lfo-1"}, {"x", 610}, {"y", 10}}));
    EXPECT_EQ(static_cast<int>(lfo[IDs::X]), 600);
    EXPECT_EQ(static_cast<int>(lfo[IDs::Y]), 0);

    // Knobs are not searched; an empty id names nothing, not even "Props".
    send(page_events::onComponentAdded, object({{"nodeId", "knob-a"}, {"x", 800}, {"y", 800}}));
    send(page_events::onComponentAdded, object({{"x", 800}, {"y", 800}}));
    EXPECT_EQ(static_cast<int>(knob[IDs::X]), 0);
    EXPECT_FALSE(props.hasProperty(IDs::X));
    EXPECT_TRUE(steps().isEmpty());
}

namespace
{
// A node added where the page finds a comment: the page answers the notice
// with the node's place relative to the comment ("componentAdded" with
// "parentComment"), and the node joins the comment in the add's own step.
class AddedInsideAComment : public NativeFunctions
{
protected:
    AddedInsideAComment()
    {
        addHostAndSlot();
        knob = addKnob("knob-a", 0, 0);
        knob.setProperty(IDs::X, 3000, nullptr);
        auto comment = addNode(page.root.getChildWithName(IDs::Comments), "Comment", "comment-1");
        for (const auto& [key, value] :
             {std::pair{IDs::X, 1000}, {IDs::Y, 1000}, {IDs::Width, 800}, {IDs::Height, 600}})
            comment.setProperty(key, value, nullptr);
        undoManager.clearUndoHistory();
    }

    // From the canvas menu (a type), or from a link dropped on a placeholder
    // (an event, its link's other end).
    struct Add
    {
        const char* what;
        const char* menuType;
        const char* event;
        const char* otherEnd;
        const char* step;
    };
    static constexpr Add adds[] = {
        {"macro", "macro", nullptr, nullptr, "Add Macro"},
        {"LFO", "lfo", nullptr, nullptr, "Add LFO"},
        {"link", "control", nullptr, nullptr, ""},
        {"last touched knob", "lastTouched", nullptr, nullptr, ""},
        {"dropped on the macro placeholder", nullptr, "ADD_MACRO_AND_CONNECT", "targetId",
         "Add Macro & Connect"},
        {"dropped on the LFO placeholder", nullptr, "ADD_LFO_AND_CONNECT", "targetId", "Add LFO"},
        {"dropped on the last touched placeholder", nullptr, "ADD_LAST_TOUCHED_AND_CONNECT",
         "sourceId", ""},
    };

    // What came right before an add: the history cleared, an undo, or a step
    // of several actions.
    struct Before
    {
        const char* what;
        std::function<void()> make;
    };
    std::vector<Before> befores()
    {
        return {
            {"right after a clear", [] {}},
            {"right after an undo",
             [this]
             {
                 rename();
                 press("REQUEST_UNDO");
             }},
            {"after a step of several actions",
             [this]
             {
                 // The macro and the knob moved together.
                 send("NODE_POSITION_CHANGED",
                      object({{"leaderId", "macro-1"},
                              {"leaderX", static_cast<int>(macro[IDs::X]) + 200},
                              {"leaderY", 0},
                              {"gridDeltaX", 200},
                              {"gridDeltaY", 0},
                              {"nodes", juce::Array<juce::var>{"macro-1", "knob-a"}}}));
                 ASSERT_EQ(steps(), juce::StringArray{"Node Position Change"});
                 ASSERT_GE(undoManager.getNumActionsInCurrentTransaction(), 2);
             }},
        };
    }

    // The add, asked for where the comment lies: the node its notice
    // announced.
    juce::ValueTree add(const Add& made)
    {
        page.scripts.clear();
        touchFilterCutoff();
        if (made.menuType != nullptr)
            send(page_events::onRequestAddComponent,
                 object({{"type", made.menuType}, {"x", 1210}, {"y", 1230}}));
        else
            send(made.event,
                 object({{"x", 1210},
                         {"y", 1230},
                         {made.otherEnd,
                          juce::String(made.otherEnd) == "sourceId" ? "macro-1" : "knob-a"}}));
        return announced();
    }

    // The node the last notice announced, found in the tree.
    juce::ValueTree announced() const
    {
        const auto notices = page.scriptsWith("handleNodeAdded");
        if (notices.isEmpty())
            return {};
        const auto id =
            notices[notices.size() - 1].fromFirstOccurrenceOf("\\\"id\\\":\\\"", false, false);
        return findNodeById(page.root, id.upToFirstOccurrenceOf("\\\"", false, false));
    }

    // The page's answer for a node it put at (200, 200) in the comment.
    void placeInComment(const juce::ValueTree& node)
    {
        send(page_events::onComponentAdded, object({{"nodeId", node[IDs::id]},
                                                    {"x", 200},
                                                    {"y", 200},
                                                    {"parentComment", "comment-1"}}));
    }

    // A step of the user's that sets a property: the macro's label.
    void rename()
    {
        send("MACRO_LABEL_CHANGED",
             object({{"id", "macro-1"}, {"label", "Renamed " + juce::String(++renames)}}));
    }

    void press(const char* event)
    {
        send(event, {});
        extension.timerTick();
    }

    bool holdsStepChangingNodes()
    {
        return extension.paramLinkManager.outsideEdits.holdsStepChangingChildren();
    }

    juce::StringArray modulatorIds() const
    {
        juce::StringArray ids;
        for (const auto* node : extension.modulatorNodes)
            ids.add(node->id);
        return ids;
    }

    juce::ValueTree knob;
    int renames = 0;
};
} // namespace

// Each add, right after a clear, right after an undo or after a step of
// several actions: one undo takes the node away and one redo brings it back
// in its comment. The add is a step that changes nodes (a knob REAPER drops
// clears a history holding it): so it counts while it is to undo or to redo,
// and once a new step took its redo away nothing counts.
TEST_F(AddedInsideAComment, OneUndoTakesTheNodeAwayAndOneRedoBringsItBackInItsComment)
{
    for (const auto& came : befores())
        for (const auto& made : adds)
        {
            SCOPED_TRACE(juce::String(made.what) + ", " + came.what);
            undoManager.clearUndoHistory();
            extension.timerTick();
            came.make();
            const auto stepsBefore = steps();
            const auto before = page.root.createCopy();
            const auto modulatorsBefore = modulatorIds();

            auto node = add(made);
            ASSERT_TRUE(node.isValid());
            placeInComment(node);
            extension.timerTick();
            EXPECT_EQ(node[IDs::ParentComment].toString(), "comment-1");
            const auto inside = page.root.createCopy();
            const auto modulatorsInside = modulatorIds();
            auto stepsAfter = stepsBefore;
            stepsAfter.add(made.step);
            EXPECT_EQ(steps(), stepsAfter);
            EXPECT_TRUE(holdsStepChangingNodes()) << "the add";

            press("REQUEST_UNDO");
            EXPECT_TRUE(page.root.isEquivalentTo(before)) << page.root.toXmlString();
            EXPECT_EQ(modulatorIds(), modulatorsBefore);
            EXPECT_FALSE(findNodeById(page.root, node[IDs::id].toString()).isValid());

            press("REQUEST_REDO");
            EXPECT_TRUE(page.root.isEquivalentTo(inside)) << page.root.toXmlString();
            EXPECT_EQ(modulatorIds(), modulatorsInside);
            EXPECT_EQ(static_cast<int>(node[IDs::X]), 200);
            EXPECT_EQ(static_cast<int>(node[IDs::Y]), 200);

            press("REQUEST_UNDO"); // the next case starts from the same tree
            EXPECT_TRUE(holdsStepChangingNodes()) << "the add, to redo";
            rename();
            EXPECT_FALSE(holdsStepChangingNodes()) << "the add's redo taken away";
        }
}

// A paste adds its nodes as one step ("Import Patch"), whatever came right
// before it: a step that changes nodes while it is to undo or to redo.
TEST_F(AddedInsideAComment, APasteIsAStepChangingNodesWhateverCameBeforeIt)
{
    send("COPY_NODES", object({{"nodeIds", juce::Array<juce::var>{"macro-1"}}}));
    for (const auto& came : befores())
    {
        SCOPED_TRACE(came.what);
        undoManager.clearUndoHistory();
        extension.timerTick();
        came.make();
        const int count = macros().getNumChildren();

        send("PASTE_NODES", object({{"dropX", 1210}, {"dropY", 1230}}));
        extension.timerTick();
        ASSERT_EQ(macros().getNumChildren(), count + 1);
        EXPECT_EQ(steps()[steps().size() - 1], "Import Patch");
        EXPECT_TRUE(holdsStepChangingNodes()) << "the paste";

        press("REQUEST_UNDO");
        EXPECT_EQ(macros().getNumChildren(), count);
        EXPECT_TRUE(holdsStepChangingNodes()) << "the paste, to redo";
        rename();
        EXPECT_FALSE(holdsStepChangingNodes()) << "the paste's redo taken away";
    }
}

// With a step between the add and the page's placement, the placement into
// the comment is a step of its own: its undo leaves the node out of the
// comment where it stood before, on the canvas; its redo puts it back in
// the comment at its place there. The step between stays as it was.
TEST_F(AddedInsideAComment, AStepBetweenTheAddAndThePlaceLeavesTheCommentAStepOfItsOwn)
{
    for (const auto& made : adds)
    {
        SCOPED_TRACE(made.what);
        undoManager.clearUndoHistory();
        extension.timerTick();
        const auto node = add(made);
        ASSERT_TRUE(node.isValid());
        const int x = node[IDs::X], y = node[IDs::Y];
        ASSERT_NE(std::pair(x, y), std::pair(200, 200)) << "a place on the canvas";
        rename();
        const auto label = macro[IDs::Text].toString();
        const auto placedBefore = page.root.createCopy();

        placeInComment(node);
        extension.timerTick();
        EXPECT_EQ(steps(), (juce::StringArray{made.step, "Label Change", "Node Parent Changed"}));
        const auto inside = page.root.createCopy();

        press("REQUEST_UNDO");
        EXPECT_FALSE(node.hasProperty(IDs::ParentComment));
        EXPECT_EQ(static_cast<int>(node[IDs::X]), x);
        EXPECT_EQ(static_cast<int>(node[IDs::Y]), y);
        EXPECT_EQ(macro[IDs::Text].toString(), label);
        EXPECT_TRUE(page.root.isEquivalentTo(placedBefore)) << page.root.toXmlString();

        press("REQUEST_REDO");
        EXPECT_EQ(node[IDs::ParentComment].toString(), "comment-1");
        EXPECT_EQ(static_cast<int>(node[IDs::X]), 200);
        EXPECT_EQ(static_cast<int>(node[IDs::Y]), 200);
        EXPECT_TRUE(page.root.isEquivalentTo(inside)) << page.root.toXmlString();

        for (int i = 0; i < 3; ++i) // the next case starts from the same tree
            press("REQUEST_UNDO");
    }

    // A node placed with no comment adds nothing to the undo list.
    const auto node = add(adds[0]);
    undoManager.clearUndoHistory();
    send(page_events::onComponentAdded, object({{"nodeId", node[IDs::id]}, {"x", 0}, {"y", 0}}));
    EXPECT_TRUE(steps().isEmpty());
}

TEST_F(NativeFunctions, ResizingTheEditorStoresTheSizeAndResizesReapersWindow)
{
    const int fx = sim.addHostedFx(bus, pluginFxName, 1);
    ReaperApi::TrackFX_Show(bus, fx, 3);
    page.extension->projectScan = readProjectScan(nullptr);
    const auto windowSize = [&]
    {
        const auto bounds =
            ferrulo::window::getWindowBounds(ReaperApi::TrackFX_GetFloatingWindow(bus, fx));
        return bounds ? juce::Point<int>{bounds->width, bounds->height} : juce::Point<int>{};
    };

    struct Case
    {
        const char* type;
        int width, height, maxWidth, maxHeight;
    };
    for (const auto& c :
         {Case{"collapseLeft", 225, 600, 1500, 900}, Case{"maximizeRight", 1500, 600, 1500, 900},
          Case{"COLLAPSEUP", 1000, 100, 1500, 600}, Case{"maximizeDown", 1000, 900, 1500, 900},
          Case{"sideways", 1000, 600, 1500, 900}})
    {
        SCOPED_TRACE(c.type);
        auto& root = page.root;
        root.setProperty("Width", 1000, nullptr);
        root.setProperty("Height", 600, nullptr);
        root.setProperty("MaxWidth", 1500, nullptr);
        root.setProperty("MaxHeight", 900, nullptr);
        page.extension->restoreEditorSizePending = false;

        EXPECT_EQ(callNative("resizeExtension", object({{"type", c.type}})), 0);

        EXPECT_EQ(static_cast<int>(root["Width"]), c.width);
        EXPECT_EQ(static_cast<int>(root["Height"]), c.height);
        EXPECT_EQ(static_cast<int>(root["MaxWidth"]), c.maxWidth);
        EXPECT_EQ(static_cast<int>(root["MaxHeight"]), c.maxHeight);
        EXPECT_TRUE(page.extension->restoreEditorSizePending);
        EXPECT_EQ(windowSize(), (juce::Point<int>{c.width, c.height}));
    }
    EXPECT_TRUE(steps().isEmpty());

    // Without a floating window only the stored size changes.
    ReaperApi::TrackFX_Show(bus, fx, 2);
    send(page_events::onResizeExtension, object({{"type", "collapseLeft"}}));
    EXPECT_EQ(static_cast<int>(page.root["Width"]), 225);
    EXPECT_EQ(ReaperApi::TrackFX_GetFloatingWindow(bus, fx), nullptr);
}

TEST_F(NativeFunctions, TheTreeDumpReplacesPresetsDebugger)
{
    const auto folder = juce::File(resource.path()).getChildFile("Presets");
    page.extension->presetsFolder = folder;
    folder.createDirectory();
    folder.getChildFile("debugger").replaceWithText("older and longer than the tree itself");

    EXPECT_EQ(callNative("debugProjectTree", juce::var()), 0);

    const auto written = folder.getChildFile("debugger").loadFileAsString();
    EXPECT_EQ(written, page.root.createXml()->toString());
    EXPECT_TRUE(written.startsWith("<?xml"));
    EXPECT_TRUE(written.contains("\r\n"));
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
}

TEST_F(NativeFunctions, TheViewportIsStoredOnTheSelectedSlotWithoutUndo)
{
    const auto slotId = page.root[IDs::selected_slot].toString();
    auto selectedSlot = page.root.getChildWithName(IDs::Slots).getChildWithProperty("id", slotId);
    ASSERT_TRUE(selectedSlot.isValid());

    send(page_events::onViewportChanged, object({{"x", 12.5}, {"y", -40}, {"zoom", 0.8}}));
    EXPECT_EQ(static_cast<double>(selectedSlot[IDs::Zoom]), 0.8);
    EXPECT_EQ(static_cast<double>(selectedSlot[IDs::PanX]), 12.5);
    EXPECT_EQ(static_cast<double>(selectedSlot[IDs::PanY]), -40.0);
    EXPECT_TRUE(steps().isEmpty());
    EXPECT_TRUE(page.refreshes.isEmpty());

    page.root.setProperty(IDs::selected_slot, "slot-none", nullptr);
    send(page_events::onViewportChanged, object({{"x", 1}, {"y", 1}, {"zoom", 1}}));
    EXPECT_EQ(static_cast<double>(selectedSlot[IDs::Zoom]), 0.8);
}
