// Cost of building an LFO's curve tables from 64 points with 8 morph
// snapshots (of 64 points each): the node's own table, the eight snapshot
// tables and the morph between them, each handed to the audio thread.
// Figures only:
//
// build_per_reference  the whole build over one pass of the reference loop
//                      (ReferenceLoop.h), measured in the same run
// morph_per_reference  a morph alone (a new morph value), the same way
// publish_share        the part of the build spent handing finished tables
//                      over (two publishes of a ready table)
//
// e.g. build/tests/bench/curve_table_bench

#include "ReferenceLoop.h"

#include "modulation/realtime/ModulationEngine.h"
#include "modulation/modulators/ModulatorNode.h"
#include "modulation/realtime/ModulatorState.h"
#include "foundation/shared/Identifiers.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int pointCount = 64;
constexpr int snapshotCount = 8;

juce::ValueTree point(const juce::Identifier& type, int index, int variant)
{
    juce::ValueTree p(type);
    p.setProperty("x", (double)index / (pointCount - 1), nullptr);
    p.setProperty("y", ((index + variant) % 3) / 2.0, nullptr);
    p.setProperty("tension", ((index * 7 + variant) % 10) / 10.0, nullptr);
    return p;
}

// A state tree with one LFO whose Props hold the points and the snapshots.
juce::ValueTree lfoTree()
{
    juce::ValueTree props(IDs::Props);
    props.setProperty(IDs::nodeMode, "LFO", nullptr);
    props.setProperty(IDs::showAnchors, false, nullptr); // the blend is heard
    for (int i = 0; i < pointCount; ++i)
        props.appendChild(point(IDs::Anchor.toString() + juce::String(i + 1), i, 0), nullptr);
    juce::ValueTree snapshots(IDs::MorphSnapshots);
    for (int s = 0; s < snapshotCount; ++s)
    {
        juce::ValueTree snapshot(IDs::Snapshot);
        for (int i = 0; i < pointCount; ++i)
            snapshot.appendChild(point("Point", i, s + 1), nullptr);
        snapshots.appendChild(snapshot, nullptr);
    }
    props.appendChild(snapshots, nullptr);

    juce::ValueTree lfo("LFO1");
    lfo.setProperty("id", "lfo-bench", nullptr);
    lfo.appendChild(props, nullptr);
    juce::ValueTree macros(IDs::Macros);
    macros.appendChild(lfo, nullptr);
    juce::ValueTree root(IDs::Ferrulo);
    root.appendChild(macros, nullptr);
    return root;
}

void BM_CurveTableBuild(benchmark::State& run)
{
    const auto root = lfoTree();
    ModulationEngine engine;
    ModulatorNode node("lfo-bench", root, &engine);
    // Both tables: the points' (heard while the anchors are shown) and the
    // snapshots' blend.
    const auto build = [&node]
    {
        node.anchorsShown = true;
        node.buildCurveTable();
        node.anchorsShown = false;
        node.loadMorphSnapshots();
    };
    for (auto _ : run)
        build();

    float morph = 0.0f;
    const auto morphOnce = [&node, &morph]
    {
        morph = morph > 0.99f ? 0.0f : morph + 0.01f;
        node.setMorphValue(morph);
    };
    CurveSamples ready{};
    const auto publishTwice = [&node, &ready]
    {
        node.state->curveTable.publish(ready);
        node.state->curveTable.publish(ready);
    };
    run.counters["snapshots"] = (double)node.snapshotTables.size();
    run.counters["build_per_reference"] = bench_reference::ratioToReference(build, 20);
    run.counters["morph_per_reference"] = bench_reference::ratioToReference(morphOnce, 200);
    run.counters["publish_share"] = bench_reference::secondsPerCall(publishTwice, 200) /
                                    bench_reference::secondsPerCall(build, 20);
}
BENCHMARK(BM_CurveTableBuild)->Unit(benchmark::kMicrosecond);
} // namespace
