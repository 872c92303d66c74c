// A synced LFO played once in the host program: switched from Loop to Once
// while playing it goes on from where it is, and after its shot it runs
// again when play starts again and on a note that opens its gate.

#include "PlayInHostFixture.h"

namespace host_play
{
namespace
{
class SyncedOneShot : public PlayInHost
{
protected:
    void SetUp() override
    {
        PlayInHost::SetUp();
        lfo = host->lfoId();
        ASSERT_TRUE(lfo.isNotEmpty());
        // A second LFO looping at the same rate shows where the bar is.
        host->call("requestAddComponent", {object({{"type", "lfo"}, {"x", 900}, {"y", 900}})});
        run(2);
        const auto second = macrosNode(
            [this](const juce::XmlElement& node) {
                return node.getTagName().startsWith("LFO") && node.getStringAttribute("id") != lfo;
            });
        ASSERT_NE(second, nullptr);
        clock = second->getStringAttribute("id");
        for (const auto& id : {lfo, clock})
        {
            setting(id, "mode", "SYNC");
            setting(id, "rate", "1/4"); // a cycle in half a second at 120 bpm
        }
    }

    void setting(const juce::String& id, const char* prop, const juce::var& val)
    {
        send("LFO_PROP_CHANGED", object({{"nodeId", id}, {"prop", prop}, {"val", val}}));
    }
    void setting(const char* prop, const juce::var& val) { setting(lfo, prop, val); }

    // Runs on until the bar has just begun a cycle, so that a shot started
    // now lasts most of one.
    void waitForTheBarToBegin()
    {
        for (int i = 0; i < 40; ++i)
        {
            run(1);
            const auto at = position(clock).value_or(-1.0);
            if (at > 0.02 && at < 0.3)
                return;
        }
        FAIL() << "the clock LFO does not move";
    }

    std::vector<double> positions(int ticks) { return positionsOver(lfo, ticks); }

    static bool rises(const std::vector<double>& seen)
    {
        for (size_t i = 1; i < seen.size(); ++i)
            if (seen[i] > seen[i - 1] + 1e-6 && seen[i] < 1.0)
                return true;
        return false;
    }

    juce::String lfo, clock;
};
} // namespace

TEST_F(SyncedOneShot, GoesOnFromLoopAndRunsAgainOnPlayAndOnAGatedNote)
{
    host->command("play", "playing");
    run(10);
    const auto looping = positions(3);
    ASSERT_TRUE(rises(looping));

    waitForTheBarToBegin();
    setting("oneshot", true);
    const auto switched = positions(4);
    EXPECT_TRUE(rises(switched)) << "goes on from where it was";
    EXPECT_LT(switched.front(), 1.0);

    // A shot lasts half a second: 15 ticks end it.
    run(15);
    ASSERT_DOUBLE_EQ(position(lfo).value_or(-1.0), 1.0);

    waitForTheBarToBegin();
    host->command("stop", "stopped");
    run(3);
    host->command("play", "playing");
    EXPECT_TRUE(rises(positions(6))) << "play starting again";
    run(15);
    ASSERT_DOUBLE_EQ(position(lfo).value_or(-1.0), 1.0);

    setting("triggerGate", true);
    waitForTheBarToBegin();
    host->command("note 60 100", "note ");
    EXPECT_TRUE(rises(positions(6))) << "a note opening the gate";
    host->command("note 60 0", "note ");
}
} // namespace host_play
