// Rebuilding after nodes and links come and go: survivors keep their
// evaluation state, removed nodes lose their carriers, modulators and slot
// tracks, and every id keeps at most one of each.

#include "GraphChecks.h"
#include "GraphFixture.h"

#include "foundation/host/GuidText.h"
#include "foundation/host/TrackByGuid.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"

class GraphRebuildTest : public GraphFixture
{
};

TEST_F(GraphRebuildTest, SurvivorsKeepTheirStateWhileOthersComeAndGo)
{
    auto m1 = addMacro(1);
    auto m2 = addMacro(2);
    auto lfo = addLfo(1);
    auto k1 = addKnob(1, 0, 0);
    auto k2 = addKnob(2, 0, 1);
    addEntry(m1, k1);
    addEntry(lfo, k1);
    ASSERT_TRUE(rebuild());

    auto* k1Node = nodeOf(k1);
    auto* lfoState = nodeOf(lfo)->modulatorState.get();
    k1Node->offset = 0.1;
    k1Node->lastBase = 0.2;
    k1Node->lastWritten = 0.3;
    k1Node->value = 0.4;
    k1Node->externalValue = 0.5;
    lfoState->phase = 0.7;
    nodeOf(m1)->value = 0.8;
    const int slotFxBefore = fxCount(slotTrack);

    removeNode(m2);
    auto m3 = addMacro(3);
    addEntry(m3, k2);
    auto k3 = addKnob(3, 0, 2);
    ASSERT_TRUE(rebuild());
    expectConsistentGraph(graph);

    EXPECT_EQ(nodeOf(k1), k1Node);
    EXPECT_DOUBLE_EQ(k1Node->offset, 0.1);
    EXPECT_DOUBLE_EQ(k1Node->lastBase, 0.2);
    EXPECT_DOUBLE_EQ(k1Node->lastWritten, 0.3);
    EXPECT_DOUBLE_EQ(k1Node->value, 0.4);
    EXPECT_DOUBLE_EQ(k1Node->externalValue, 0.5);
    EXPECT_FALSE(k1Node->pendingBaseSet.isRaised());
    EXPECT_EQ(k1Node->linkCount, 2);
    EXPECT_EQ(nodeOf(lfo)->modulatorState.get(), lfoState);
    EXPECT_DOUBLE_EQ(lfoState->phase, 0.7);
    EXPECT_DOUBLE_EQ(nodeOf(m1)->value, 0.8);

    EXPECT_EQ(nodeOf(m2), nullptr);
    EXPECT_EQ(carrierCount(idOf(m2)), 0);
    EXPECT_NE(nodeOf(m3), nullptr);
    EXPECT_EQ(nodeOf(k2)->linkCount, 1);
    EXPECT_NE(nodeOf(k3), nullptr);
    EXPECT_EQ(fxCount(slotTrack), slotFxBefore) << "one carrier went, one came";
    EXPECT_EQ(graph.nodes.size(), 6);
    EXPECT_TRUE(graph.pendingCarrierDeletions.empty());
}

TEST_F(GraphRebuildTest, RemovedNodesLoseTheirCarrierEffectModulatorAndState)
{
    auto macro = addMacro(1);
    auto lfo = addLfo(1);
    auto knob = addKnob(1, 0, 0);
    ASSERT_TRUE(rebuild());
    ASSERT_EQ(fxCount(slotTrack), 2);

    removeNode(lfo);
    removeNode(knob);
    ASSERT_TRUE(rebuild());
    expectConsistentGraph(graph);

    EXPECT_EQ(fxCount(slotTrack), 1);
    EXPECT_EQ(carriers.size(), 1);
    EXPECT_EQ(carriers[0]->nodeId, idOf(macro));
    EXPECT_EQ(modulatorCount(idOf(lfo)), 0);
    EXPECT_EQ(engine.findState(idOf(lfo)), nullptr);
    EXPECT_EQ(graph.nodes.size(), 1);
    EXPECT_NE(nodeOf(macro), nullptr);
    EXPECT_TRUE(graph.removedParamIds.isEmpty());
}

// Deleting a slot takes its track and everything on it.
TEST_F(GraphRebuildTest, ADeletedSlotTakesItsTrackCarriersModulatorsAndNodes)
{
    auto macro = addMacro(1);
    auto lfo = addLfo(1);
    auto knob = addKnob(1, 0, 0);
    addEntry(macro, knob);
    ASSERT_TRUE(rebuild());
    const auto slotGuid = trackGuidHex(slotTrack);
    const int tracksBefore = ReaperApi::CountTracks(nullptr);

    graph.pendingTrackDeletions.push_back(slotGuid);
    graph.needsRebuild = true;
    ASSERT_TRUE(rebuild());
    expectConsistentGraph(graph);

    EXPECT_EQ(ReaperApi::CountTracks(nullptr), tracksBefore - 1);
    EXPECT_EQ(findTrackByGuid(slotGuid), nullptr);
    EXPECT_EQ(carriers.size(), 0);
    EXPECT_EQ(modulatorNodes.size(), 0);
    EXPECT_EQ(engine.getNumStates(), 0);
    ASSERT_EQ(graph.nodes.size(), 1);
    EXPECT_EQ(graph.bindings[0]->tree, knob);
    EXPECT_EQ(nodeOf(knob)->linkCount, 0);
    EXPECT_TRUE(graph.pendingTrackDeletions.empty());
    (void)lfo;
}

// Restores and undo can list an id again: each id still has one modulator,
// carrier, effect, node and binding.
TEST_F(GraphRebuildTest, AnIdListedAgainGetsNoSecondModulatorCarrierOrNode)
{
    auto macro = addMacro(1);
    auto lfo = addLfo(1);
    auto knob = addKnob(1, 0, 0);
    graph.addedMacroIds.addArray(juce::StringArray{idOf(lfo), idOf(macro)});
    graph.addedParamIds.add(idOf(knob));

    auto expectOneOfEach = [&](const char* when)
    {
        SCOPED_TRACE(when);
        expectConsistentGraph(graph);
        EXPECT_EQ(graph.nodes.size(), 3);
        EXPECT_EQ(carriers.size(), 2);
        EXPECT_EQ(fxCount(slotTrack), 2);
        EXPECT_EQ(modulatorNodes.size(), 1);
        EXPECT_EQ(engine.getNumStates(), 1);
    };

    ASSERT_TRUE(rebuild());
    expectOneOfEach("listed twice before the first rebuild");
    auto* lfoNode = nodeOf(lfo);

    for (const auto& tree : {macro, lfo})
        graph.addedMacroIds.add(idOf(tree));
    graph.addedParamIds.add(idOf(knob));
    ASSERT_TRUE(rebuild());
    expectOneOfEach("listed again with its node in place");
    EXPECT_EQ(nodeOf(lfo), lfoNode);
    EXPECT_EQ(nodeOf(lfo)->modulatorState.get(), engine.findState(idOf(lfo)));

    // Removed and put back (undo) before the next rebuild.
    for (const auto& tree : {macro, lfo, knob})
    {
        auto parent = tree.getParent();
        removeNode(tree);
        parent.appendChild(tree, nullptr);
        (parent == params ? graph.addedParamIds : graph.addedMacroIds).add(idOf(tree));
    }
    ASSERT_TRUE(rebuild());
    expectOneOfEach("removed and put back");
    for (const auto& tree : {macro, lfo, knob})
        EXPECT_NE(nodeOf(tree), nullptr) << idOf(tree);
}

TEST_F(GraphRebuildTest, ANodeWhoseSlotHasNoTrackYetIsTriedAgainWithTheSameModulator)
{
    juce::ValueTree secondSlot{"Slot2"};
    secondSlot.setProperty("id", "slot-" + juce::Uuid().toString(), nullptr);
    root.getChildWithName(IDs::Slots).appendChild(secondSlot, nullptr);
    auto macro = addMacro(1);
    auto lfo = addLfo(1);
    for (auto tree : {macro, lfo})
        tree.setProperty(IDs::selected_slot, secondSlot["id"], nullptr);

    ASSERT_TRUE(rebuild());
    EXPECT_EQ(graph.nodes.size(), 0);
    EXPECT_EQ(graph.addedMacroIds, (juce::StringArray{idOf(macro), idOf(lfo)}));
    EXPECT_EQ(modulatorCount(idOf(lfo)), 1);
    auto* modulator = modulatorNodes[0];

    auto* newTrack = sim.addTrack("Slot 2");
    secondSlot.setProperty("TrackGUID", trackGuidHex(newTrack), nullptr);
    graph.needsRebuild = true;
    ASSERT_TRUE(rebuild());
    expectConsistentGraph(graph);
    EXPECT_EQ(graph.nodes.size(), 2);
    EXPECT_TRUE(graph.addedMacroIds.isEmpty());
    EXPECT_EQ(fxCount(newTrack), 2);
    ASSERT_EQ(modulatorNodes.size(), 1);
    EXPECT_EQ(modulatorNodes[0], modulator);
}

// A carrier purged because its effect vanished leaves a node behind until the
// node itself is removed; the rebuild then still takes node and binding.
TEST_F(GraphRebuildTest, ANodeWhoseCarrierWasPurgedStillGoesWithItsTreeNode)
{
    auto macro = addMacro(1);
    auto knob = addKnob(1, 0, 0);
    addEntry(macro, knob);
    ASSERT_TRUE(rebuild());
    auto* carrier = bindingOf(macro)->carrier;
    const auto at = carrier->resolve();
    ASSERT_TRUE(at.found);

    ReaperApi::TrackFX_Delete(at.track, at.fxIndex); // the user deletes the effect
    graph.forgetCarrier(carrier);
    carrier->stale = true;
    carriers.removeObject(carrier);
    EXPECT_EQ(bindingOf(macro)->carrier, nullptr);

    removeNode(macro);
    ASSERT_TRUE(rebuild());
    expectConsistentGraph(graph);
    EXPECT_EQ(nodeOf(macro), nullptr);
    EXPECT_EQ(graph.nodes.size(), 1);
    EXPECT_EQ(nodeOf(knob)->linkCount, 0);
}
