// A track deleted in REAPER that holds a knob's effect takes the knob out
// of the instance without undo. A history whose steps only set properties
// stays undoable and redoable after it, and undoing a step of the knob that
// went changes nothing; a history holding a step that adds a knob is
// cleared, and the console says so with the knobs that went.

#include "PlayInHostFixture.h"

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
} // namespace host_play
