// Mapping mode through the whole timer tick: a touched parameter becomes a
// linked knob, its link entry widens with the parameter's value once the
// graph holds the knob, and a state restore ends the mode.

#include "CaptureProject.h"
#include "foundation/shared/Identifiers.h"

#include "foundation/host/GuidText.h"
#include "extension/slots/SlotTree.h"

namespace
{
uint32_t frozenClock()
{
    return 0;
}
} // namespace

class MappingTick : public CaptureProject
{
protected:
    MappingTick()
    {
        extension.project = sim.currentProject();
        extension.millisecondClock = frozenClock;
        slot_tree::slotsOf(extension.rootTree)
            .getChild(0)
            .setProperty(IDs::TrackGUID, trackGuidHex(slotTrack), nullptr);
        extension.paramLinkManager.setTree(extension.rootTree);
        macro = addMacro("macro-00000000000000000000000000000001");
        extension.timerTick();
        extension.parameterCapture.startMapping(macro["id"].toString());
    }

    juce::ValueTree macro;
};

TEST_F(MappingTick, ATouchedParameterIsLinkedAndItsEntryWidensUntilARestore)
{
    moveParam(synth, 0, 1, 0.4);
    extension.timerTick();
    ASSERT_EQ(extension.paramsTree.getNumChildren(), 1);
    const auto knob = extension.paramsTree.getChild(0);
    auto entry = macro.getChildWithName(knob.getType());
    ASSERT_TRUE(entry.isValid());
    EXPECT_EQ(extension.paramLinkManager.mappingNodeId, macro["id"].toString());
    EXPECT_EQ(page.refreshes, juce::StringArray{"paramCaptured"});

    // The graph as the link manager's rebuild brings it up to date.
    extension.paramLinkManager.rebuild(extension.modulationEngine, extension.carriers,
                                       extension.modulatorNodes, extension.projectScan);
    ASSERT_NE(extension.paramLinkManager.findBindingIndex(knob["id"].toString()), -1);

    ReaperApi::TrackFX_SetParamNormalized(synth, 0, 1, 0.8);
    extension.timerTick();
    EXPECT_DOUBLE_EQ((double)entry[IDs::Max], 0.8);
    EXPECT_EQ(extension.paramsTree.getNumChildren(), 1);

    extension.stateReloaded = true;
    extension.timerTick();
    EXPECT_EQ(page.refreshes, (juce::StringArray{"paramCaptured", "needReload"}));
    EXPECT_FALSE(extension.parameterCapture.isMapping());
    EXPECT_TRUE(extension.parameterCapture.widenTargets.isEmpty());
    EXPECT_TRUE(extension.paramLinkManager.mappingNodeId.isEmpty());
}
