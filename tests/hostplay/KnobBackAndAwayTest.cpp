// A knob deleted, its parameter then set in REAPER, and the delete undone
// and redone before the next timer tick (Ctrl+Z, Ctrl+Y in quick
// succession): the knob back and away again leaves REAPER's value on the
// parameter, as the same undo and redo a tick apart do; an undo after that
// brings the knob back with REAPER's value as its base, and a reopen keeps
// it.

#include "PlayInHostFixture.h"

namespace host_play
{
namespace
{
class KnobBackAndAway : public PlayInHost
{
protected:
    // The pad filter's Drive (track 2, FX 0, parameter 2; 0 as the demo
    // starts).
    double drive() { return parameter("Pad", 0, 2); }

    std::unique_ptr<juce::XmlElement> knob()
    {
        return stateNode("Params",
                         [](const juce::XmlElement& n)
                         {
                             return n.getIntAttribute("Track") == 2 &&
                                    n.getIntAttribute("FX") == 0 && n.getIntAttribute("Param") == 2;
                         });
    }

    // REAPER's value on the parameter, and the knob gone or at that base.
    void expectDrive(double value, bool knobThere, const char* when)
    {
        SCOPED_TRACE(when);
        EXPECT_NEAR(drive(), value, 1e-6);
        const auto node = knob();
        ASSERT_EQ(node != nullptr, knobThere);
        if (node != nullptr)
        {
            EXPECT_NEAR(node->getDoubleAttribute("BaseValue", -1.0), value, 1e-6);
        }
    }
};
} // namespace

TEST_F(KnobBackAndAway, AnUndoAndRedoInOneTickLeaveReapersValue)
{
    for (const bool oneTick : {true, false})
    {
        SCOPED_TRACE(oneTick ? "in one tick" : "a tick apart");
        const double reapers = oneTick ? 0.77 : 0.33;
        ASSERT_TRUE(host->command("touch Pad 0 2", "param ").has_value());
        run(2);
        host->call("requestAddComponent",
                   {object({{"type", "lastTouched"}, {"x", 500}, {"y", 100}})});
        run(3);
        const auto added = knob();
        ASSERT_NE(added, nullptr);
        const auto id = added->getStringAttribute("id");
        send("REQUEST_DELETE_ITEMS",
             object({{"nodes", juce::Array<juce::var>{object({{"id", id}})}}}));
        run(3);
        ASSERT_EQ(knob(), nullptr);
        ASSERT_TRUE(host->command("set Pad 0 2 " + std::to_string(reapers), "param ").has_value());
        run(3);

        // Right after a tick, so that both reach the plug-in before the next.
        run(1);
        send("REQUEST_UNDO");
        if (!oneTick)
            run(1);
        send("REQUEST_REDO");
        run(5);
        expectDrive(reapers, false, "the delete undone and redone");

        send("REQUEST_UNDO");
        run(5);
        expectDrive(reapers, true, "the delete undone");
        send("REQUEST_REDO");
        run(5);
        expectDrive(reapers, false, "the delete redone");
    }
    ASSERT_NO_FATAL_FAILURE(reopen("knob-gone"));
    expectDrive(0.33, false, "reopened");
}
} // namespace host_play
