// A macro dragged in the page while REAPER moves its carrier's value slider
// (its automation, the user in REAPER) ends as a knob's base does: at
// REAPER's value, in the tree, on the carrier and in what plays, and a
// reopen plays it.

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
        const auto node = macrosNode([](const juce::XmlElement& n)
                                     { return n.getTagName().startsWith("Macro"); });
        ASSERT_NE(node, nullptr);
        macro = node->getStringAttribute("id");
        fx = carrierFx("Macro 1");
        ASSERT_GE(fx, 0);
        cutoffAtSaved = cutoff();
    }

    double cutoff() { return parameter("Pad", 0, 0); }
    double valueInTree()
    {
        const auto node = macrosNode([this](const juce::XmlElement& n)
                                     { return n.getStringAttribute("id") == macro; });
        return node != nullptr ? node->getDoubleAttribute("Value", -1.0) : -1.0;
    }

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

    const auto saved = home.path() + "/drag.state";
    ASSERT_TRUE(host->command("save " + saved, "saved").has_value());
    ASSERT_TRUE(host->command("load " + saved, "loaded").has_value());
    run(10);
    expectValue(0.2, "reopened");
}
} // namespace host_play
