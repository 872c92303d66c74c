// Envelopes in the host program, as its own timer and audio thread meet
// them: one that comes while the transport plays runs its pass at once, made
// anew or brought back; on the play trigger the transport alone gates one
// (whatever note gate the timer reads from its carrier meanwhile), and
// without it a note does.

#include "PlayInHostFixture.h"

#include <algorithm>

namespace host_play
{
namespace
{
bool isEnvelope(const juce::XmlElement& node)
{
    const auto* props = node.getChildByName("Props");
    return props != nullptr && props->getStringAttribute("nodeMode") == "ENV";
}

// The new envelope's curve: its sustain point and its end, in x units of
// 2.5 s each.
constexpr double sustainX = 0.55;
constexpr double endX = 1.0;

bool nonDecreasing(const std::vector<double>& seen)
{
    return std::is_sorted(seen.begin(), seen.end());
}

// One pass and no more: at rest (0), then moving on without a step back,
// then at rest to the end.
bool onePass(const std::vector<double>& seen)
{
    auto moving = std::find_if(seen.begin(), seen.end(), [](double p) { return p != 0.0; });
    auto rest = std::find(moving, seen.end(), 0.0);
    return std::is_sorted(moving, rest) &&
           std::all_of(rest, seen.end(), [](double p) { return p == 0.0; });
}

std::string shown(const std::vector<double>& seen)
{
    std::string text;
    for (const double p : seen)
        text += juce::String(p, 3).toStdString() + " ";
    return text;
}

class EnvelopeInHost : public PlayInHost
{
protected:
    void SetUp() override
    {
        PlayInHost::SetUp();
        host->command("stop", "stopped"); // the demo project plays from its start
        host->call("requestAddComponent", {object({{"type", "env"}, {"x", 600}, {"y", 600}})});
        run(2);
        const auto envelope = macrosNode(isEnvelope);
        ASSERT_NE(envelope, nullptr);
        id = envelope->getStringAttribute("id");
        ASSERT_EQ(position(id).value_or(-1.0), 0.0) << "at rest";
    }

    void setting(const char* prop, const juce::var& val)
    {
        send("LFO_PROP_CHANGED", object({{"nodeId", id}, {"prop", prop}, {"val", val}}));
        run(2);
    }

    juce::String id;
};
} // namespace

TEST_F(PlayInHost, AnEnvelopeThatComesWhilePlayingRunsItsPassAtOnce)
{
    host->command("play", "playing");
    host->call("requestAddComponent", {object({{"type", "env"}, {"x", 600}, {"y", 600}})});
    forgetPeaks();
    run(2);
    const auto envelope = macrosNode(isEnvelope);
    ASSERT_NE(envelope, nullptr);
    const auto id = envelope->getStringAttribute("id");

    // Its pass lasts 2.5 s: well within it, and before it ends.
    run(40);
    EXPECT_GT(peak(id), 0.2) << "made";

    send("REQUEST_DELETE_ITEMS", object({{"nodes", juce::Array<juce::var>{object({{"id", id}})}}}));
    run(2);
    ASSERT_EQ(macrosNode(isEnvelope), nullptr);
    send("REQUEST_UNDO");
    forgetPeaks();
    run(40);
    EXPECT_GT(peak(id), 0.2) << "its delete undone";
}

// Play on, Gate on, no note: the envelope's gate is the transport, however
// often the timer passes on the carrier's closed note gate.
TEST_F(EnvelopeInHost, OnPlayItStartsOnceHoldsAtSustainAndReleasesOnceOnStop)
{
    setting("triggerGate", true);

    host->command("play", "playing");
    // Attack, hold and decay to the sustain point take 1.4 s.
    const auto attack = positionsOver(id, 60);
    EXPECT_TRUE(nonDecreasing(attack)) << "one start: " << shown(attack);
    EXPECT_NEAR(attack.back(), sustainX, 1e-4) << shown(attack);

    const auto held = positionsOver(id, 125); // 4 s
    EXPECT_EQ(*std::min_element(held.begin(), held.end()),
              *std::max_element(held.begin(), held.end()))
        << "held without jitter: " << shown(held);
    EXPECT_NEAR(held.back(), sustainX, 1e-4);

    host->command("stop", "stopped");
    // The release from the sustain point to the end takes 1.1 s.
    const auto release = positionsOver(id, 50);
    EXPECT_TRUE(onePass(release)) << "one release: " << shown(release);
    EXPECT_GE(release.front(), sustainX - 1e-4) << "on from the sustain point: " << shown(release);
    EXPECT_EQ(release.back(), 0.0) << shown(release);
}

// Play off: a note in range runs the envelope while the transport is
// stopped, once, though the note is held past its end; play alone leaves it
// at rest.
TEST_F(EnvelopeInHost, OffPlayANoteRunsItOnceAndPlayLeavesItAtRest)
{
    setting("triggerGate", true);
    setting("triggerPlay", false);

    host->command("note 60 100", "note ");
    const auto noted = positionsOver(id, 110); // its pass takes 2.5 s
    host->command("note 60 0", "note ");
    EXPECT_TRUE(onePass(noted)) << shown(noted);
    EXPECT_GT(*std::max_element(noted.begin(), noted.end()), 0.9 * endX)
        << "on past the sustain point: " << shown(noted);
    EXPECT_EQ(noted.back(), 0.0) << shown(noted);

    host->command("play", "playing");
    const auto played = positionsOver(id, 30);
    host->command("stop", "stopped");
    EXPECT_EQ(*std::max_element(played.begin(), played.end()), 0.0) << shown(played);
}
} // namespace host_play
