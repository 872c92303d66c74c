// An envelope that comes while the transport plays runs its pass at once in
// the host program, made anew or brought back, as its own timer and audio
// thread meet it.

#include "PlayInHostFixture.h"

namespace host_play
{
namespace
{
bool isEnvelope(const juce::XmlElement& node)
{
    const auto* props = node.getChildByName("Props");
    return props != nullptr && props->getStringAttribute("nodeMode") == "ENV";
}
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
} // namespace host_play
