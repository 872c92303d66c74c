// The rebuild and the audio pass never work on the graph at the same time,
// and neither waits for the other.

#include "GraphChecks.h"
#include "GraphFixture.h"

#include "modulation/realtime/AudioBlockEvaluation.h"
#include "foundation/shared/Identifiers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

class GraphConcurrency : public GraphFixture
{
protected:
    long churn(std::chrono::milliseconds duration);
    void restoreAndTearDown();
};

TEST_F(GraphConcurrency, ARebuildDueDuringAnAudioPassChangesNothingAndStaysDue)
{
    auto macro = addMacro(1);
    auto knob = addKnob(1, 0, 0);
    ASSERT_TRUE(rebuild());
    auto* macroNode = nodeOf(macro);

    removeNode(macro);
    auto later = addKnob(2, 0, 1);
    {
        ParamLinkManager::AudioGraphPass pass(graph);
        ASSERT_TRUE(pass.entered());
        EXPECT_FALSE(rebuild());
        EXPECT_FALSE(graph.rebuildInProgress.load());
    }
    EXPECT_TRUE(graph.needsRebuild);
    EXPECT_EQ(nodeOf(macro), macroNode);
    EXPECT_TRUE(macroNode->active.get());
    EXPECT_EQ(carriers.size(), 1);
    EXPECT_EQ(fxCount(slotTrack), 1);
    EXPECT_EQ(graph.nodes.size(), 2);

    ASSERT_TRUE(rebuild());
    expectConsistentGraph(graph);
    EXPECT_EQ(nodeOf(macro), nullptr);
    EXPECT_NE(nodeOf(later), nullptr);
    EXPECT_NE(nodeOf(knob), nullptr);
}

TEST_F(GraphConcurrency, TheAudioPassLeavesTheGraphAloneWhileAChangeIsUnderWay)
{
    ASSERT_TRUE(graph.tryBeginGraphChange());
    {
        ParamLinkManager::AudioGraphPass pass(graph);
        EXPECT_FALSE(pass.entered());
    }
    EXPECT_FALSE(graph.audioPassRunning.load());
    graph.endGraphChange();
    ParamLinkManager::AudioGraphPass pass(graph);
    EXPECT_TRUE(pass.entered());
}

TEST_F(GraphConcurrency, ClearingDuringAnAudioPassSwitchesNodesOffAndLeavesTheRestToTheRebuild)
{
    auto lfo = addLfo(1);
    auto knob = addKnob(1, 0, 0);
    addEntry(lfo, knob);
    ASSERT_TRUE(rebuild());

    {
        ParamLinkManager::AudioGraphPass pass(graph);
        graph.clearGraph();
        ASSERT_EQ(graph.nodes.size(), 2) << "the pass may still be walking them";
        for (auto* node : graph.nodes)
        {
            EXPECT_FALSE(node->active.get());
            EXPECT_EQ(node->modulatorState.get(), nullptr);
        }
    }

    // A state restore lists every node again.
    graph.setTree(root);
    graph.addedMacroIds.add(idOf(lfo));
    graph.addedParamIds.add(idOf(knob));
    ASSERT_TRUE(rebuild());
    expectConsistentGraph(graph);
    EXPECT_EQ(graph.nodes.size(), 2);
    EXPECT_EQ(nodeOf(knob)->linkCount, 1);
    EXPECT_EQ(nodeOf(lfo)->modulatorState.get(), engine.findState(idOf(lfo)));

    graph.clearGraph();
    EXPECT_EQ(graph.nodes.size(), 0);
    EXPECT_EQ(graph.bindings.size(), 0);
}

TEST_F(GraphConcurrency, ForgettingTheStatesClearsEveryPointerToThem)
{
    auto lfo = addLfo(1);
    auto target = addLfo(2);
    addEntry(lfo, target);
    ASSERT_TRUE(rebuild());
    ASSERT_EQ(graph.propertyLinks.size(), 1u);

    graph.forgetModulatorStates();
    for (auto* node : graph.nodes)
        EXPECT_EQ(node->modulatorState.get(), nullptr);
    EXPECT_EQ(graph.propertyLinks[0].targetState, nullptr);
}

namespace
{
// What the audio pass does with the graph, reduced to the reads and writes
// that would go wrong on a graph in mid-change: every index it follows must
// lead into the arrays, and every link in a node's range must aim at it.
struct AudioSide
{
    ModulationEngine& engine;
    ParamLinkManager& graph;
    std::atomic<bool> stop{false};
    std::atomic<long> passes{0};
    std::atomic<long> skipped{0};
    std::atomic<long> faults{0};

    void run()
    {
        while (!stop.load(std::memory_order_relaxed))
            block();
    }

    void block()
    {
        const ModulationEngine::AudioPass enginePass(engine);
        engine.processModulators(64);
        const ParamLinkManager::AudioGraphPass pass(graph);
        if (!pass.entered())
        {
            skipped.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        const int nodeCount = graph.nodes.size();
        for (int i = 0; i < nodeCount; ++i)
            evaluate(i, nodeCount);
        passes.fetch_add(1, std::memory_order_relaxed);
    }

    void evaluate(int index, int nodeCount)
    {
        auto& node = *graph.nodes.getUnchecked(index);
        if (!node.active)
            return;
        if (node.type == ModulationNodeType::modulator)
        {
            if (auto* state = node.modulatorState.get())
                node.value = state->output.get();
            return;
        }
        if (node.linkCount > 0 &&
            (node.firstLink < 0 || node.firstLink + node.linkCount > graph.links.size()))
        {
            faults.fetch_add(1);
            return;
        }
        double sum = 0.0;
        for (int l = node.firstLink; l < node.firstLink + node.linkCount; ++l)
        {
            const auto& link = *graph.links.getUnchecked(l);
            if (link.target != index || link.source < 0 || link.source >= nodeCount)
            {
                faults.fetch_add(1);
                return;
            }
            sum += graph.nodes.getUnchecked(link.source)->value * link.depth;
        }
        const double base = node.pendingBaseSet.take()
                                ? node.pendingBase.get()
                                : std::clamp(node.read() - node.offset, 0.0, 1.0);
        const double total = std::clamp(base + sum, 0.0, 1.0);
        if (std::abs(total - node.lastWritten) > 0.0001)
        {
            node.write(total);
            node.lastWritten = node.read();
        }
        node.offset = total - base;
        node.total = total;
        node.value = node.type == ModulationNodeType::destination ? base : total;
    }
};
} // namespace

// The message thread's side of the stress runs: it keeps adding, linking and
// removing nodes, and now and then tears everything down as a state restore
// does, rebuilding after every change. Returns the rebuilds that ran.
long GraphConcurrency::churn(std::chrono::milliseconds duration)
{
    std::mt19937 random(11);
    long rebuilds = 0;
    int nextNumber = 10;
    auto pick = [&random](const juce::ValueTree& parent)
    { return parent.getChild((int)(random() % (unsigned)parent.getNumChildren())); };

    const auto end = std::chrono::steady_clock::now() + duration;
    for (int round = 0; std::chrono::steady_clock::now() < end; ++round)
    {
        const int choice = (int)(random() % 6);
        if (choice == 0 || macros.getNumChildren() < 2)
        {
            auto source = random() % 2 == 0 ? addMacro(nextNumber++) : addLfo(nextNumber++);
            addEntry(source, pick(params));
            addEntry(source, macros.getChild(0));
        }
        else if (choice == 1 && macros.getNumChildren() > 3)
            removeNode(pick(macros));
        else if (choice == 2 && params.getNumChildren() > 6)
            removeNode(pick(params));
        else if (choice == 2)
            addKnob(nextNumber++, 0, (int)(random() % 4));
        else if (choice == 3 && round % 40 == 39)
            restoreAndTearDown();
        else
            addEntry(pick(macros), pick(params));

        if (rebuild())
            ++rebuilds;
        engine.reclaimRetired();
    }
    while (!rebuild())
    {
    }
    return rebuilds;
}

// What a state restore and the next tick's reload do to the runtime.
void GraphConcurrency::restoreAndTearDown()
{
    graph.clearGraph();
    graph.forgetModulatorStates();
    engine.skipLfoPass = true;
    modulatorNodes.clear();
    engine.skipLfoPass = false;
    graph.setTree(root);
    for (const auto& child : params)
        graph.addedParamIds.add(idOf(child));
    for (const auto& child : macros)
        graph.addedMacroIds.add(idOf(child));
}

TEST_F(GraphConcurrency, RebuildsWhileTheAudioThreadEvaluatesNeverMeetIt)
{
    for (int k = 0; k < 4; ++k)
        addKnob(k + 1, 0, k);
    ASSERT_TRUE(rebuild());

    AudioSide audio{engine, graph};
    std::thread audioThread([&audio] { audio.run(); });
    const long rebuilds = churn(std::chrono::milliseconds(1500));
    audio.stop = true;
    audioThread.join();

    EXPECT_EQ(audio.faults.load(), 0);
    EXPECT_GT(audio.passes.load(), 0);
    EXPECT_GT(rebuilds, 0);
    expectConsistentGraph(graph);
    EXPECT_EQ(graph.nodes.size(), params.getNumChildren() + macros.getNumChildren());
}

// The same with the plug-in's own audio-block evaluation on the audio side.
TEST_F(GraphConcurrency, RebuildsWhileAudioBlocksRunStayApart)
{
    for (int k = 0; k < 4; ++k)
        addKnob(k + 1, 0, k);
    ASSERT_TRUE(rebuild());

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audioThread(
        [&]
        {
            while (!stop.load(std::memory_order_relaxed))
            {
                evaluateAudioBlock(engine, graph, 64);
                blocks.fetch_add(1, std::memory_order_relaxed);
            }
        });
    const long rebuilds = churn(std::chrono::milliseconds(1000));
    stop = true;
    audioThread.join();

    EXPECT_GT(blocks.load(), 0);
    EXPECT_GT(rebuilds, 0);
    expectConsistentGraph(graph);
}
