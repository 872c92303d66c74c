// Knob nodes made from captured targets: numbering, refusals, the
// properties each kind of target gets, placement outside mapping mode and
// beside the mapping macro's new link entry.

#include "CaptureProject.h"

#include "editing/graph/AddParamNode.h"
#include "support/ScopedUserSetting.h"

namespace
{
// Leaving item and take at their defaults describes an FX on the track; passing both describes one
// on a take.
CapturedTarget fxTarget(int track, int fx, int param, int item = -2, int take = -2)
{
    CapturedTarget target;
    target.kind = TouchKind::fxParameter;
    target.trackIndex = track;
    target.fxIndex = fx;
    target.paramIndex = param;
    target.itemIndex = item;
    target.takeIndex = take;
    target.fxName = "Filter";
    target.paramName = "Cutoff";
    target.value = 0.25;
    return target;
}

// Volume and pan targets carry no FX: fxIndex is -1 and the kind doubles as the parameter index.
// With send left at its default, the knob gets no Sendidx.
CapturedTarget levelTarget(int kind, int track, int send = -2)
{
    CapturedTarget target;
    target.kind = kind;
    target.trackIndex = track;
    target.fxIndex = -1;
    target.paramIndex = kind;
    target.sendIndex = send;
    target.paramName = "Level";
    return target;
}

// A missing property reads as 0, so an expected coordinate of 0 also matches a node without one.
juce::Point<int> positionOf(const juce::ValueTree& node)
{
    return {(int)node[IDs::X], (int)node[IDs::Y]};
}
} // namespace

class AddParamNode : public CaptureProject
{
protected:
    // Puts a knob into the tree directly, past addParamNode and without an undo step. Track 99 is
    // used by no captured target here, so the knob takes up a number or a place but never counts
    // as a duplicate. The returned tree shares its data with the child, so later changes to it
    // show in the project.
    juce::ValueTree addKnobOfType(const juce::String& type)
    {
        juce::ValueTree knob{type};
        knob.setProperty(IDs::Track, 99, nullptr);
        extension.paramsTree.appendChild(knob, nullptr);
        return knob;
    }
    bool add(const CapturedTarget& target, int x = 0, int y = 0)
    {
        return addParamNode(extension, target, x, y);
    }
};

TEST_F(AddParamNode, TakesTheSmallestFreeNumber)
{
    ASSERT_TRUE(add(fxTarget(2, 0, 0)));
    EXPECT_TRUE(extension.paramsTree.getChildWithName("Param1").isValid());

    extension.paramsTree.removeAllChildren(nullptr);
    addKnobOfType("Param1");
    addKnobOfType("Param3");
    ASSERT_TRUE(add(fxTarget(2, 0, 0)));
    // With 1 and 3 taken the gap at 2 is filled, yet the knob is appended last, at index 2.
    EXPECT_EQ(extension.paramsTree.getChild(2).getType().toString(), "Param2");
}

// Refused targets change nothing: no knob and no undo step.
TEST_F(AddParamNode, RefusesTheMakersParametersAndTargetsThatHaveAKnob)
{
    ASSERT_TRUE(add(fxTarget(2, 0, 1)));
    ASSERT_TRUE(add(levelTarget(TouchKind::sendVolume, 2, 0)));
    // Both knobs above left undo steps; with the history empty, any step seen later comes from the
    // case being tried.
    extension.undoManager.clearUndoHistory();

    auto makers = fxTarget(3, 0, 0);
    makers.paramName = "Quorvel Value";
    struct Case
    {
        const char* what;
        CapturedTarget target;
        bool added;
    };
    // The accepted case has to stay last: it leaves an undo step, which would fail the canUndo()
    // check of a refused case after it. The take FX row shows that item and take do not set a
    // target apart from a track FX with the same indices.
    const std::vector<Case> cases{
        {"a parameter named after the maker", makers, false},
        {"the same FX parameter again", fxTarget(2, 0, 1), false},
        {"a take FX with the indices of a track FX knob", fxTarget(2, 0, 1, 0, 0), false},
        {"the same send again", levelTarget(TouchKind::sendVolume, 2, 0), false},
        {"the other send of the track", levelTarget(TouchKind::sendVolume, 2, 1), true},
    };
    for (const auto& c : cases)
    {
        const int knobs = extension.paramsTree.getNumChildren();
        EXPECT_EQ(add(c.target), c.added) << c.what;
        EXPECT_EQ(extension.paramsTree.getNumChildren(), knobs + (c.added ? 1 : 0)) << c.what;
        if (!c.added)
        {
            EXPECT_FALSE(extension.undoManager.canUndo()) << c.what;
        }
    }
}

TEST_F(AddParamNode, EachKindOfTargetGetsItsProperties)
{
    ASSERT_TRUE(add(levelTarget(TouchKind::trackVolume, 3)));
    ASSERT_TRUE(add(levelTarget(TouchKind::sendPan, 2, 1)));
    ASSERT_TRUE(add(fxTarget(2, 0, 0, 0, 0)));

    // Knobs are appended, so the child indices follow the order of the three calls above.
    const auto volume = extension.paramsTree.getChild(0);
    const auto send = extension.paramsTree.getChild(1);
    const auto takeFx = extension.paramsTree.getChild(2);
    // A track volume belongs to neither an item nor a send, so these properties must be absent and
    // not merely hold a default.
    for (const auto& id : {IDs::Item, IDs::Take, IDs::Sendidx, IDs::SendCategory})
        EXPECT_FALSE(volume.hasProperty(id)) << id.toString();
    EXPECT_EQ((int)send[IDs::Sendidx], 1);
    EXPECT_EQ((int)send[IDs::SendCategory], 0);
    EXPECT_FALSE(send.hasProperty(IDs::Item));
    EXPECT_EQ((int)takeFx[IDs::Item], 0);
    EXPECT_EQ((int)takeFx[IDs::Take], 0);
    EXPECT_FALSE(takeFx.hasProperty(IDs::Sendidx));
    EXPECT_EQ(takeFx[IDs::Name].toString(), "Filter");
    EXPECT_EQ(takeFx[IDs::Text].toString(), "Cutoff");
    EXPECT_DOUBLE_EQ((double)takeFx[IDs::BaseValue], 0.25);
}

TEST_F(AddParamNode, ModulationArcsFollowTheCollapsedArcsSetting)
{
    {
        // Passing nullptr stands for a setting that is not there at all, in which case the arcs
        // are shown. The blocks keep the two settings from overlapping.
        const ScopedUserSetting absent("global.collapsedArcs", nullptr);
        ASSERT_TRUE(add(fxTarget(2, 0, 0)));
    }
    {
        const ScopedUserSetting collapsed("global.collapsedArcs", "1");
        ASSERT_TRUE(add(fxTarget(2, 0, 1)));
    }
    EXPECT_TRUE((bool)extension.paramsTree.getChild(0)[IDs::showModArcs]);
    // The property is the inverse of the setting: collapsed arcs store false.
    EXPECT_FALSE((bool)extension.paramsTree.getChild(1)[IDs::showModArcs]);
}

// Outside mapping mode the knob lands on the grid where the page dropped it
// and the page hears of it at once.
TEST_F(AddParamNode, OutsideMappingModeTheKnobIsPlacedAndAnnounced)
{
    // The expected position holds only for the 200 grid, so a profile with the small grid stops
    // the test here.
    if (auto* settings = extension.appSettings->userSettings)
    {
        ASSERT_FALSE(settings->getBoolValue("global.smallGrid")) << "the 200 grid is assumed";
    }

    ASSERT_TRUE(add(fxTarget(2, 0, 0), 250, 130));
    const auto knob = extension.paramsTree.getChild(0);
    // Both coordinates are rounded down to a multiple of 200: 250 becomes 200, and 130 becomes 0
    // although 200 is nearer.
    EXPECT_EQ(positionOf(knob), juce::Point<int>(200, 0));
    ASSERT_EQ(page.scripts.size(), 1);
    EXPECT_TRUE(page.scripts[0].startsWith("window.handleNodeAdded && window.handleNodeAdded("));
    EXPECT_TRUE(page.scripts[0].contains("Param1"));
    EXPECT_TRUE(extension.undoManager.canUndo());
}

// In mapping mode the entry sits one step right of its source, the knob one
// step further; both move down together past the slot's other nodes.
TEST_F(AddParamNode, InMappingModeTheKnobSitsBesideItsNewLinkEntry)
{
    struct Case
    {
        const char* what;
        juce::String sourceId;
        bool blocked;
        juce::Point<int> entry, knob;
    };
    // In every row the knob is 200 to the right of its entry. In the second row only the knob's
    // place at (400, 0) is taken, yet the entry moves down by 200 as well, so the pair stays
    // level.
    const std::vector<Case> cases{
        {"macro", "macro-00000000000000000000000000000001", false, {200, 0}, {400, 0}},
        {"macro with a knob in the way",
         "macro-00000000000000000000000000000002",
         true,
         {200, 200},
         {400, 200}},
        {"LFO", "lfo-00000000000000000000000000000003", false, {600, 0}, {800, 0}},
    };
    int param = 0;
    for (const auto& c : cases)
    {
        // Both trees are emptied so that nodes left by the previous case do not push this one
        // down.
        extension.macrosTree.removeAllChildren(nullptr);
        extension.paramsTree.removeAllChildren(nullptr);
        if (c.blocked)
        {
            auto obstacle = addKnobOfType("Param9");
            obstacle.setProperty(IDs::X, 400, nullptr);
            obstacle.setProperty(IDs::Y, 0, nullptr);
            // Puts the obstacle into the selected slot, because only nodes of the same slot are in
            // the way.
            obstacle.setProperty(IDs::selected_slot, extension.rootTree[IDs::selected_slot],
                                 nullptr);
        }
        auto source = addMacro(c.sourceId);
        extension.parameterCapture.startMapping(c.sourceId);
        page.scripts.clear();

        ASSERT_TRUE(add(fxTarget(2, 0, param++))) << c.what;
        const auto knob = extension.paramsTree.getChild(extension.paramsTree.getNumChildren() - 1);
        // The link entry is a child of the source and has the knob's type as its name, such as
        // "Param1"; that shared name ties the two together.
        const auto entry = source.getChildWithName(knob.getType());
        ASSERT_TRUE(entry.isValid()) << c.what;
        EXPECT_EQ(positionOf(entry), c.entry) << c.what;
        EXPECT_EQ(positionOf(knob), c.knob) << c.what;
        EXPECT_EQ(knob[IDs::theme], entry[IDs::theme]) << c.what;
    }
}

TEST_F(AddParamNode, InMappingModeWithoutItsMacroNothingIsAdded)
{
    auto macro = addMacro("macro-00000000000000000000000000000001");
    extension.parameterCapture.startMapping("macro-00000000000000000000000000000001");
    // The macro goes after mapping has started, so the capture still names a source that can no
    // longer be found.
    extension.macrosTree.removeChild(macro, nullptr);

    // The call returns true although no knob is made, so in mapping mode the result alone does not
    // show that one was added.
    EXPECT_TRUE(add(fxTarget(2, 0, 0)));
    EXPECT_EQ(extension.paramsTree.getNumChildren(), 0);
    EXPECT_TRUE(extension.parameterCapture.widenTargets.isEmpty());
}
