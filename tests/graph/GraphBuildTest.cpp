// Building the run-time graph from a state tree with macros, LFOs, an
// envelope, knobs and link entries toward knobs, macros and LFO properties.

#include "GraphChecks.h"
#include "GraphFixture.h"

#include "modulation/carriers/CarrierSliders.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"

#include <utility>
#include <vector>

namespace
{
using Pair = std::pair<juce::String, juce::String>; // source id, target id
}

// Turns the node indices stored in each link into tree ids, in the order of graph.links, so a test
// can state the expected links without knowing where the nodes landed.
class GraphBuild : public GraphFixture
{
protected:
    std::vector<Pair> linkPairs() const
    {
        std::vector<Pair> pairs;
        for (auto* link : graph.links)
            pairs.emplace_back(idOf(graph.bindings[link->source]->tree),
                               idOf(graph.bindings[link->target]->tree));
        return pairs;
    }
};

// Ten entries go in. Five become links between nodes, two become property links, and three leave
// nothing: the "UnAssigned" one, m1 onto itself and "Param99".
TEST_F(GraphBuild, TreeBecomesNodesLinksGroupedByTargetAndPropertyLinks)
{
    auto m1 = addMacro(1, 0.3);
    auto m2 = addMacro(2, 0.6);
    auto l1 = addLfo(1);
    auto e2 = addLfo(2, true);
    auto k1 = addKnob(1, 0, 0, 0.2);
    auto k2 = addKnob(2, -1, 3, 0.5); // track pan
    auto k3 = addKnob(3, 0, 1);

    addEntry(l1, k2);
    addEntry(l1, m2); // a macro is a target too
    addEntry(l1, e2).setProperty(IDs::destProp, "envAttack", nullptr);
    addEntry(m1, k1);
    addEntry(m1, k2, 0.25).setProperty(IDs::Bipolar, true, nullptr);
    addEntry(m1, juce::ValueTree{"UnAssigned"});
    addEntry(m1, m1); // its own type: nothing
    addEntry(m2, k1);
    addEntry(m2, juce::ValueTree{"Param99"}); // names no node
    addEntry(m2, l1);                         // no "destProp": the free rate

    ASSERT_TRUE(rebuild());
    expectConsistentGraph(graph);

    // LFOs and envelopes first, then macros, then knobs, each in list order.
    const std::vector<juce::ValueTree> order{l1, e2, m1, m2, k1, k2, k3};
    // Type 3 is an LFO or envelope, 2 a macro and 1 a knob. The macros were added first here, yet
    // their nodes come after the LFOs, so the order follows the kind and not the time of adding.
    const std::vector<int> types{3, 3, 2, 2, 1, 1, 1};
    ASSERT_EQ(graph.nodes.size(), (int)order.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        EXPECT_EQ(graph.bindings[(int)i]->tree, order[i]) << i;
        EXPECT_EQ(graph.nodes[(int)i]->type, types[i]) << i;
    }

    // Grouped by target in order of first appearance (k2, m2, k1).
    EXPECT_EQ(linkPairs(), (std::vector<Pair>{{idOf(l1), idOf(k2)},
                                              {idOf(m1), idOf(k2)},
                                              {idOf(l1), idOf(m2)},
                                              {idOf(m1), idOf(k1)},
                                              {idOf(m2), idOf(k1)}}));
    // links and linkTrees run in parallel. Sources are walked in node order, so l1 brings k2 and
    // m2 first, then m1 brings k1 and k2. Grouping puts m1's link to k2 at index 1, and its entry
    // is m1's second child because the one toward k1 was added before it. The skew was never set
    // and shows its default.
    EXPECT_EQ(graph.linkTrees[1], m1.getChild(1));
    EXPECT_FLOAT_EQ(graph.links[1]->depth, 0.25f);
    EXPECT_TRUE(graph.links[1]->bipolar.get());
    EXPECT_FLOAT_EQ(graph.links[1]->skew, 0.5f);
    EXPECT_EQ(nodeOf(k3)->linkCount, 0);

    ASSERT_EQ(graph.propertyLinks.size(), 2u);
    const auto& toEnvelope = graph.propertyLinks[0];
    EXPECT_EQ(toEnvelope.sourceIndex, 0);
    EXPECT_EQ(toEnvelope.targetProps, e2.getChildWithName(IDs::Props));
    EXPECT_EQ(toEnvelope.prop, IDs::envAttack);
    EXPECT_EQ(toEnvelope.targetState, engine.findState(idOf(e2)));
    EXPECT_DOUBLE_EQ(toEnvelope.lastApplied, PropertyLink::applyAgain);
    const auto& toLfo = graph.propertyLinks[1];
    // Node 3 is m2, counting l1, e2, m1, m2 from 0. Its entry toward l1 names no property, so the
    // link falls back to freeRate.
    EXPECT_EQ(toLfo.sourceIndex, 3);
    EXPECT_EQ(toLfo.prop, IDs::freeRate);
    EXPECT_EQ(toLfo.targetState, engine.findState(idOf(l1)));
}

TEST_F(GraphBuild, NodesTakeTheirDestinationsCarriersAndStates)
{
    auto macro = addMacro(1, 0.3);
    auto lfo = addLfo(1);
    auto fxKnob = addKnob(1, 0, 2, 0.2);
    auto panKnob = addKnob(2, -1, 3);
    ASSERT_TRUE(rebuild());

    // One carrier effect each for the macro and the LFO; the two knobs add none, as their
    // destinations exist already.
    EXPECT_EQ(fxCount(slotTrack), 2);
    for (const auto& tree : {macro, lfo})
    {
        auto* binding = bindingOf(tree);
        ASSERT_NE(binding, nullptr);
        ASSERT_NE(binding->carrier, nullptr);
        EXPECT_EQ(binding->carrier->nodeId, idOf(tree));
        // The destination's effect index is compared with where the carrier is found now, not with
        // a fixed number, so the check does not depend on which carrier was inserted first.
        const auto at = binding->carrier->resolve();
        ASSERT_TRUE(at.found);
        const auto& destination = binding->node->destination;
        EXPECT_EQ(destination.trackIndex.get(), 1);
        EXPECT_EQ(destination.fxIndex.get(), at.fxIndex);
        EXPECT_EQ(destination.paramIndex.get(), 0);
        EXPECT_EQ(destination.fxGuid(), binding->carrier->fxGuid);
    }

    auto& macroNode = *nodeOf(macro);
    // The macro's 0.3 must arrive in four places: the base waiting for the audio side, the last
    // value seen in the tree, the carrier's value slider and its MIDI input. The last two are read
    // back through a parameter, hence the tolerance.
    EXPECT_DOUBLE_EQ(macroNode.pendingBase, 0.3);
    EXPECT_DOUBLE_EQ(bindingOf(macro)->lastTreeValue, 0.3);
    EXPECT_NEAR(macroNode.read(), 0.3, 1e-6) << "the carrier's value slider";
    const auto at = bindingOf(macro)->carrier->resolve();
    EXPECT_NEAR(
        ReaperApi::TrackFX_GetParamNormalized(at.track, at.fxIndex, CarrierParam::midiInput), 0.3,
        1e-6)
        << "the macro's value reaches its carrier's MIDI input";

    auto& lfoNode = *nodeOf(lfo);
    EXPECT_EQ(lfoNode.modulatorState.get(), engine.findState(idOf(lfo)));
    EXPECT_NE(lfoNode.modulatorState.get(), nullptr);
    // An LFO's node value and its last tree value are separate: the first starts from the stored
    // position, while the second stays 0.
    EXPECT_DOUBLE_EQ(lfoNode.value, 0.25) << "its \"lfoPosition\"";
    EXPECT_DOUBLE_EQ(bindingOf(lfo)->lastTreeValue, 0.0);
    EXPECT_EQ(modulatorCount(idOf(lfo)), 1);

    EXPECT_EQ(nodeOf(fxKnob)->destination.destKind.get(), DestinationKind::fxParameter);
    EXPECT_EQ(nodeOf(fxKnob)->destination.paramIndex.get(), 2);
    EXPECT_EQ(bindingOf(fxKnob)->carrier, nullptr);
    EXPECT_DOUBLE_EQ(bindingOf(fxKnob)->lastTreeValue, 0.2);
    EXPECT_EQ(nodeOf(panKnob)->destination.destKind.get(), DestinationKind::trackPan);
    // A track pan belongs to no effect, so its GUID reads "None".
    EXPECT_EQ(nodeOf(panKnob)->destination.fxGuid(), "None");
}

TEST_F(GraphBuild, LinkNodesAndIdsThatNameNothingGetNoNode)
{
    // This tree is really in the macro list, but it has a knob's type and a "control-" id, so
    // being found by id must not be enough to get a node. The other two ids match no tree at all.
    juce::ValueTree linkNode{"Param1"};
    linkNode.setProperty("id", "control-" + juce::Uuid().toString(), nullptr);
    linkNode.setProperty(IDs::selected_slot, slot["id"], nullptr);
    macros.appendChild(linkNode, nullptr);
    graph.addedMacroIds.add(idOf(linkNode));
    graph.addedMacroIds.add("macro-00000000000000000000000000000000");
    graph.addedParamIds.add("knob-00000000000000000000000000000000");

    ASSERT_TRUE(rebuild());
    EXPECT_EQ(graph.nodes.size(), 0);
    EXPECT_EQ(carriers.size(), 0);
    EXPECT_EQ(fxCount(slotTrack), 0);
    // Ids that lead to no node are used up as well; left in the lists, they would come up again at
    // the next rebuild.
    EXPECT_TRUE(graph.addedMacroIds.isEmpty());
    EXPECT_TRUE(graph.addedParamIds.isEmpty());
}

// Whatever the order of the sources and of their entries, every knob's
// range holds exactly the links aiming at it.
TEST_F(GraphBuild, EachTargetsRangeHoldsExactlyItsLinksInAnyEntryOrder)
{
    auto m1 = addMacro(1);
    auto m2 = addMacro(2);
    auto m3 = addMacro(3);
    std::vector<juce::ValueTree> knobs;
    for (int k = 1; k <= 4; ++k)
        knobs.push_back(addKnob(k, 0, k - 1));

    // A scattered pattern: each macro aims at several knobs, out of order.
    const std::vector<std::pair<juce::ValueTree, int>> entries{
        {m2, 3}, {m1, 0}, {m3, 3}, {m1, 2}, {m2, 0}, {m3, 1}, {m1, 3}, {m2, 2}, {m3, 0}};
    for (const auto& [source, knob] : entries)
        addEntry(source, knobs[(size_t)knob]);
    ASSERT_TRUE(rebuild());
    expectConsistentGraph(graph);

    // The counts alone would not show a link filed under the wrong knob; the consistency check
    // before them looks at the graph as a whole.
    const std::vector<int> expectedCounts{3, 1, 2, 3};
    for (size_t k = 0; k < knobs.size(); ++k)
        EXPECT_EQ(nodeOf(knobs[k])->linkCount, expectedCounts[k]) << "knob " << k + 1;
}
