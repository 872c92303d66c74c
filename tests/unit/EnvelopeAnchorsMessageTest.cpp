/*
 * Runs the script that envAnchorsScript builds and checks the one event the page gets: its type,
 * the node id and the three anchors, with numbers that are not finite arriving as void.
 */
#include "extension/pagemessages/EnvelopeAnchorsMessage.h"
#include "unit/PageScriptRunner.h"

#include <gtest/gtest.h>

#include <limits>

TEST(EnvelopeAnchorsMessage, ThePageReceivesTheIdAndEveryPoint)
{
    // A quote, a closing script tag and U+2028 can each cut a string or script short if written
    // raw, so the id must come back unchanged.
    const auto id = juce::String(juce::CharPointer_UTF8("lfo-0123'</script>\u2028x"));
    const std::vector<CurveAnchor> anchors{
        {0.0f, 0.0f, 0.5f},
        {0.25f, 1.0f, 0.3f},
        {std::numeric_limits<float>::quiet_NaN(), 0.5f, std::numeric_limits<float>::infinity()}};

    const auto result = page_script::run({envAnchorsScript(id, anchors)});
    ASSERT_TRUE(result.isObject()) << "node could not be run";
    EXPECT_EQ(result["errors"].size(), 0) << juce::JSON::toString(result["errors"]);
    ASSERT_EQ(result["calls"].size(), 1);
    const auto event = result["calls"][0]["args"][0];
    EXPECT_EQ(event["type"].toString(), "envAnchorsUpdated");
    EXPECT_EQ(event["detail"]["nodeId"].toString(), id);

    const auto& points = event["detail"]["anchors"];
    ASSERT_EQ(points.size(), 3);
    EXPECT_DOUBLE_EQ((double)points[1]["x"], 0.25);
    EXPECT_DOUBLE_EQ((double)points[1]["y"], 1.0);
    EXPECT_NEAR((double)points[1]["tension"], 0.3, 1e-6);
    EXPECT_TRUE(points[2]["x"].isVoid());
    EXPECT_DOUBLE_EQ((double)points[2]["y"], 0.5);
    EXPECT_TRUE(points[2]["tension"].isVoid());
}
