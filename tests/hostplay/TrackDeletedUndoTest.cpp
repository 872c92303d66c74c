// A track deleted in REAPER that holds a knob's effect takes the knob out
// of the instance without undo. A history whose steps only set properties
// stays undoable and redoable after it, and undoing a step of the knob that
// went changes nothing; a history holding a step that adds a knob or a node
// is cleared, and the console says so with the knobs that went.

#include "PlayInHostFixture.h"

#include <functional>

namespace host_play
{
namespace
{
class TrackDeleted : public PlayInHost
{
protected:
    void SetUp() override
    {
        PlayInHost::SetUp();
        const auto node = firstMacro();
        ASSERT_NE(node, nullptr);
        macro = node->getStringAttribute("id");
        fx = carrierFx("Macro 1");
        ASSERT_GE(fx, 0);
        macroAtStart = valueInTree();
        const auto depth = depthKnob();
        ASSERT_NE(depth, nullptr);
        depthId = depth->getStringAttribute("id");
    }

    // The demo's knob on Bass's tremolo.
    std::unique_ptr<juce::XmlElement> depthKnob() { return knobNamed("Depth (%)"); }

    double valueInTree() { return macroValue(macro); }

    void type(const char* text)
    {
        send("KNOB_VALUE_TEXT_INPUT",
             object({{"parentId", macro}, {"nodeType", "macro"}, {"rawText", text}}));
        run(3);
    }

    void press(const char* event)
    {
        send(event);
        run(5);
    }

    // The macro's value in the tree and on its carrier.
    void expectMacro(double value, const char* when)
    {
        SCOPED_TRACE(when);
        EXPECT_NEAR(valueInTree(), value, 1e-6);
        EXPECT_NEAR(parameter("Slot1", fx, 0), value, 1e-6);
    }

    // The knobs as the saved state holds them.
    juce::String params()
    {
        const auto state = juce::parseXML(host->stateXml());
        const auto* branch = state != nullptr ? state->getChildByName("Params") : nullptr;
        return branch != nullptr ? branch->toString() : juce::String();
    }

    // REAPER's delete of the bass track, which holds the tremolo knob's
    // effect; the program takes commands in order, so the ticks run after it.
    void deleteBass()
    {
        host->process.send("delete-track Bass");
        run(5);
    }

    // The saved state's "Macros" as text, without the LFOs' positions,
    // which run on.
    juce::String macros()
    {
        const auto state = juce::parseXML(host->stateXml());
        auto* branch = state != nullptr ? state->getChildByName("Macros") : nullptr;
        if (branch == nullptr)
            return {};
        const std::function<void(juce::XmlElement&)> still = [&still](juce::XmlElement& node)
        {
            node.removeAttribute("lfoPosition");
            for (auto* child : node.getChildIterator())
                still(*child);
        };
        still(*branch);
        return branch->toString();
    }

    // The ids of the saved state's nodes of "Macros" whose type begins with
    // `type`.
    juce::StringArray idsOfType(const juce::String& type)
    {
        juce::StringArray ids;
        const auto state = juce::parseXML(host->stateXml());
        if (const auto* branch = state != nullptr ? state->getChildByName("Macros") : nullptr)
            for (const auto* node : branch->getChildIterator())
                if (node->getTagName().startsWith(type))
                    ids.add(node->getStringAttribute("id"));
        return ids;
    }

    // An entry of the canvas menu ("macro", "control", ...), where the user
    // opened the menu.
    void addFromMenu(const char* type, int x, int y)
    {
        host->call("requestAddComponent", {object({{"type", type}, {"x", x}, {"y", y}})});
        run(3);
    }

    static constexpr const char* cleared = "The undo history is cleared";
    juce::String macro;
    juce::String depthId;
    int fx = -1;
    double macroAtStart = 0.0;
};
} // namespace

TEST_F(TrackDeleted, AHistoryOfPropertyStepsStaysUndoableAndAGoneKnobsStepChangesNothing)
{
    // A drag of the tremolo knob, then two typed values.
    const auto touch = object({{"nodeType", "param"}, {"parentId", depthId}});
    send("PARAM_EDIT_STARTED", touch);
    send("REACT_PARAM_CHANGED",
         object({{"parentId", depthId}, {"nodeType", "param"}, {"val", 0.7}}));
    send("PARAM_EDIT_ENDED", touch);
    run(3);
    type("0.6");
    type("0.8");
    expectMacro(0.8, "typed");

    const auto since = host->process.lineCount();
    deleteBass();
    ASSERT_EQ(depthKnob(), nullptr) << "the knob went with its track";

    press("REQUEST_UNDO");
    expectMacro(0.6, "one undo");
    press("REQUEST_UNDO");
    expectMacro(macroAtStart, "two undos");
    press("REQUEST_REDO");
    expectMacro(0.6, "a redo");

    // Back to the knob's drag: its undo changes nothing.
    press("REQUEST_UNDO");
    const auto before = params();
    press("REQUEST_UNDO");
    expectMacro(macroAtStart, "the knob's step undone");
    EXPECT_EQ(params(), before);
    EXPECT_EQ(depthKnob(), nullptr);
    press("REQUEST_REDO");
    press("REQUEST_REDO");
    expectMacro(0.6, "redone past the knob's step");
    EXPECT_TRUE(consoleSince(since, cleared).empty());
}

TEST_F(TrackDeleted, AHistoryHoldingAKnobsAddIsClearedWithALine)
{
    ASSERT_TRUE(host->command("touch Pad 0 2", "param ").has_value());
    run(2);
    host->call("requestAddComponent", {object({{"type", "lastTouched"}, {"x", 500}, {"y", 100}})});
    run(3);
    const auto added = knobNamed("Drive");
    ASSERT_NE(added, nullptr);
    type("0.6");

    const auto since = host->process.lineCount();
    deleteBass();
    const auto lines = consoleSince(since, cleared);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[Quorvel] The undo history is cleared: knobs went with their track or "
                        "effect (\"Depth (%)\" (JS: Demo Tremolo)), and its steps that add, "
                        "remove or move nodes would no longer find them");

    // Nothing is left to undo: the macro and the added knob stay.
    press("REQUEST_UNDO");
    expectMacro(0.6, "after an undo");
    EXPECT_NE(knobNamed("Drive"), nullptr);
}

// A link from the canvas menu onto the tremolo knob, in a state saved and
// opened again (a history without it); a value typed and undone; then a
// macro from the canvas menu, right after the undo. That add names its
// macro by its place among the nodes: the delete of the tremolo's track,
// which takes the knob and its link entry out, clears the history with a
// line, and undo and redo then change nothing.
TEST_F(TrackDeleted, AMenuAddRightAfterAnUndoIsClearedWithALine)
{
    const auto controlsBefore = idsOfType("UnAssigned");
    addFromMenu("control", 1600, 1400);
    auto controls = idsOfType("UnAssigned");
    for (const auto& id : controlsBefore)
        controls.removeString(id);
    ASSERT_EQ(controls.size(), 1) << macros();
    send("UPDATE_KNOB_CONNECTION",
         object({{"controlId", controls[0]}, {"knobId", depthId}, {"targetHandle", "input"}}));
    run(3);
    const auto linked = macros();
    ASSERT_TRUE(linked.contains(depthKnob()->getTagName())) << linked;
    ASSERT_NO_FATAL_FAILURE(reopen("linked", true));

    type("0.6");
    press("REQUEST_UNDO");
    expectMacro(macroAtStart, "typed and undone");
    const auto macrosBefore = idsOfType("Macro");
    addFromMenu("macro", 1600, 1800);
    ASSERT_EQ(idsOfType("Macro").size(), macrosBefore.size() + 1);

    const auto since = host->process.lineCount();
    deleteBass();
    ASSERT_EQ(depthKnob(), nullptr) << "the knob went with its track";
    const auto lines = consoleSince(since, cleared);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[Quorvel] The undo history is cleared: knobs went with their track or "
                        "effect (\"Depth (%)\" (JS: Demo Tremolo)), and its steps that add, "
                        "remove or move nodes would no longer find them");

    // Nothing is left to undo or redo: the added macro and the link stay
    // as the delete left them.
    const auto left = macros();
    press("REQUEST_UNDO");
    EXPECT_EQ(macros(), left) << "after an undo";
    press("REQUEST_REDO");
    EXPECT_EQ(macros(), left) << "after a redo";
    expectMacro(macroAtStart, "at the end");
}
} // namespace host_play
