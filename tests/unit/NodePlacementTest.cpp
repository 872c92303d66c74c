/*
 * Checks that setNodePositionSnapped() rounds a position down to the grid chosen by a user setting
 * and writes it as X and then Y, through the undo manager if one is given. The setting is changed
 * between calls, so the function has to read it afresh each time.
 */
#include "extension/settings/ApplicationSettings.h"
#include "editing/graph/NodePlacement.h"
#include "foundation/shared/Identifiers.h"
#include "support/ScopedUserSetting.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
// A null value stands for a setting that is absent.
struct SmallGrid : ScopedUserSetting
{
    explicit SmallGrid(const char* stored) : ScopedUserSetting("global.smallGrid", stored) {}
};
} // namespace

TEST(NodePlacement, PositionsSnapDownToTheGridReadAtEveryCall)
{
    // The grid is 10 for "1" and 200 for the other settings here. Rounding goes down, not towards
    // zero: -1 becomes -200, and -5 on the small grid becomes -10. The same rule takes the clamped
    // minimum further from zero than the maximum.
    const struct
    {
        const char* setting;
        int x, y, snappedX, snappedY;
    } cases[] = {
        {nullptr, 250, 130, 200, 0},
        {nullptr, -1, -1, -200, -200},
        {"0", 399, 400, 200, 400},
        {"0", -200, 199, -200, 0},
        {"1", 15, -5, 10, -10},
        {"1", 250, 130, 250, 130},
        {"true", 250, 130, 200, 0}, // not a number: off
        // Clamped to the canvas first, so that no product overflows.
        {nullptr, INT_MIN, INT_MAX, -16777400, 16777200},
        {"1", INT_MIN, INT_MAX, -16777220, 16777210},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << (c.setting ? c.setting : "absent") << " " << c.x << "," << c.y);
        SmallGrid grid(c.setting);
        juce::ValueTree node{"Macro1"};
        setNodePositionSnapped(node, c.x, c.y, nullptr);
        EXPECT_EQ((int)node[IDs::X], c.snappedX);
        EXPECT_EQ((int)node[IDs::Y], c.snappedY);
    }
}

TEST(NodePlacement, WritesGoThroughTheUndoManagerXFirstAndAnInvalidNodeIsLeftAlone)
{
    SmallGrid grid(nullptr);
    // Records the names in the order in which they are written. It is declared before the node, so
    // it outlives the tree that refers to it.
    struct Order : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier& p) override
        {
            written.add(p.toString());
        }
        juce::StringArray written;
    } order;

    juce::UndoManager undo;
    juce::ValueTree node{"Param1"};
    node.addListener(&order);
    setNodePositionSnapped(node, 450, 650, &undo);
    EXPECT_EQ(order.written, juce::StringArray({"X", "Y"}));
    // One undo takes back both coordinates.
    ASSERT_TRUE(undo.undo());
    EXPECT_FALSE(node.hasProperty(IDs::X));
    EXPECT_FALSE(node.hasProperty(IDs::Y));

    setNodePositionSnapped(juce::ValueTree(), 10, 10, &undo); // no crash, nothing to undo
    // The only transaction was undone above, so anything to undo here would have come from the
    // invalid node.
    EXPECT_FALSE(undo.canUndo());
}
