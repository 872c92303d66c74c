// A macro dragged in the page while REAPER moves its carrier's value slider
// (its automation, the user in REAPER) ends as a knob's base does: at
// REAPER's value, in the tree, on the carrier and in what plays, and a
// reopen plays it. REAPER's move after the drag, or a learned controller's,
// is kept across an undo and a redo of the drag. A link cut where it held the
// cutoff a hair off its base leaves the cutoff at its base.

#include "PlayInHostFixture.h"

namespace host_play
{
namespace
{
// The demo macro (at 0.4) drives the pad's cutoff with depth 0.5.
constexpr double cutoffDepth = 0.5;
constexpr double macroAtSave = 0.4;

class MacroDrag : public PlayInHost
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
        cutoffAtSaved = cutoff();
    }

    double cutoff() { return parameter("Pad", 0, 0); }
    double valueInTree() { return macroValue(macro); }

    void drag(double value)
    {
        send("REACT_PARAM_CHANGED",
             object({{"parentId", macro}, {"nodeType", "macro"}, {"val", value}}));
        run(2);
    }

    // The macro's value in the tree, on its carrier and in what plays.
    void expectValue(double value, const char* when)
    {
        SCOPED_TRACE(when);
        EXPECT_NEAR(valueInTree(), value, 1e-6);
        EXPECT_NEAR(parameter("Slot1", fx, 0), value, 1e-6);
        EXPECT_NEAR(cutoff(), cutoffAtSaved + cutoffDepth * (value - macroAtSave), 1e-3);
    }

    // A drag of the macro from its grab to its release.
    void dragTo(double value)
    {
        const auto touch = object({{"nodeType", "macro"}, {"parentId", macro}});
        send("PARAM_EDIT_STARTED", touch);
        drag(value);
        send("PARAM_EDIT_ENDED", touch);
        run(3);
    }

    // The drag undone gives back the macro before it; redone, the move made
    // after it, which a reopen plays.
    void expectKeptOverTheDrag(double beforeDrag, double moved, const std::string& saveAs)
    {
        send("REQUEST_UNDO");
        run(5);
        expectValue(beforeDrag, "the drag undone");
        send("REQUEST_REDO");
        run(5);
        expectValue(moved, "the drag redone: the move after it over it");
        ASSERT_NO_FATAL_FAILURE(reopen(saveAs));
        expectValue(moved, "reopened");
    }

    juce::String macro;
    int fx = -1;
    double cutoffAtSaved = 0.0;
};
} // namespace

TEST_F(MacroDrag, ReapersMoveDuringTheDragIsWhereTheMacroEnds)
{
    const auto touch = object({{"nodeType", "macro"}, {"parentId", macro}});
    send("PARAM_EDIT_STARTED", touch);
    drag(0.5);
    drag(0.6);
    host->command("set Slot1 " + std::to_string(fx) + " 0 0.2", "param ");
    run(3);
    send("PARAM_EDIT_ENDED", touch);
    run(5);
    expectValue(0.2, "the drag ended");

    ASSERT_NO_FATAL_FAILURE(reopen("drag"));
    expectValue(0.2, "reopened");
}

// REAPER moves the carrier during the drag, the drag goes on, and REAPER
// moves it again once the drag ended: the undo gives back the macro before
// the drag and the redo REAPER's last move, not the drag's last value.
TEST_F(MacroDrag, ReapersMoveAfterTheDragIsWhatTheRedoGivesBack)
{
    const auto touch = object({{"nodeType", "macro"}, {"parentId", macro}});
    send("PARAM_EDIT_STARTED", touch);
    drag(0.6);
    host->command("set Slot1 " + std::to_string(fx) + " 0 0.2", "param ");
    run(3);
    drag(0.65);
    send("PARAM_EDIT_ENDED", touch);
    run(3);
    host->command("set Slot1 " + std::to_string(fx) + " 0 0.25", "param ");
    run(5);
    expectValue(0.25, "moved in REAPER");
    ASSERT_NO_FATAL_FAILURE(expectKeptOverTheDrag(macroAtSave, 0.25, "drag-again"));
}

// A controller learned onto the macro moves it after a drag: the move is
// kept across an undo and a redo of the drag, as REAPER's own is.
TEST_F(MacroDrag, ALearnedControllersMoveAfterTheDragIsKeptAcrossUndoAndRedo)
{
    send("MACRO_MIDI_LEARN", object({{"macroId", macro}}));
    run(2);
    ASSERT_TRUE(host->command("cc 20 64", "cc ").has_value());
    run(5);
    const auto learned = macrosNode([this](const juce::XmlElement& n)
                                    { return n.getStringAttribute("id") == macro; });
    ASSERT_NE(learned, nullptr);
    ASSERT_EQ(learned->getStringAttribute("MidiCC"), "20");
    const double beforeDrag = valueInTree();

    dragTo(0.3);
    ASSERT_TRUE(host->command("cc 20 5", "cc ").has_value());
    run(5);
    const double moved = 5.0 / 127.0;
    expectValue(moved, "moved by the controller");
    ASSERT_NO_FATAL_FAILURE(expectKeptOverTheDrag(beforeDrag, moved, "learned"));
}
// The macro dragged to where its link holds the cutoff less than a write's
// threshold off its base, and the link then cut: the cutoff goes back to its
// base exactly, live and reopened.
TEST_F(MacroDrag, ALinkCutWithAnOffsetUnderTheWriteThresholdLeavesTheCutoffAtItsBase)
{
    const auto knob = stateNode("Params",
                                [](const juce::XmlElement& n)
                                {
                                    return n.getIntAttribute("Track") == 2 &&
                                           n.getIntAttribute("FX") == 0 &&
                                           n.getIntAttribute("Param") == 0;
                                });
    ASSERT_NE(knob, nullptr);
    const auto macroNode = macrosNode([this](const juce::XmlElement& n)
                                      { return n.getStringAttribute("id") == macro; });
    ASSERT_NE(macroNode, nullptr);
    // The link: the macro's entry toward the knob.
    const auto* link = macroNode->getChildByName(knob->getTagName());
    ASSERT_NE(link, nullptr);
    const double base = knob->getDoubleAttribute("BaseValue", -1.0);
    dragTo(0.00014);
    // The effect keeps its parameters to six decimals.
    EXPECT_NEAR(cutoff(), base + cutoffDepth * 0.00014, 1e-6);

    send("REQUEST_DELETE_ITEMS", object({{"source", link->getStringAttribute("id")},
                                         {"target", knob->getStringAttribute("id")}}));
    run(3);
    EXPECT_NEAR(cutoff(), base, 1e-6) << "the link cut";
    ASSERT_NO_FATAL_FAILURE(reopen("link-cut"));
    EXPECT_NEAR(cutoff(), base, 1e-6) << "reopened";
}

} // namespace host_play
