// Cost of the LFO and envelope runtime: the audio thread's per-block pass
// over all modulators, one curve lookup, and the message thread's table
// builds. Figures only; the block pass also reports its share of a 48 kHz
// block's duration.
#include "modulation/realtime/ModulationEngine.h"
#include "modulation/modulators/ModulatorNode.h"
#include "foundation/shared/Identifiers.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double benchSampleRate = 48000.0;

CurveSamples sineLikeCurve()
{
    std::vector<CurveAnchor> points;
    // Nine points, x from 0 to 1 in steps of 0.125, with y alternating between 0 and 1; i = 5
    // gives {0.625, 1, 0.8}.
    for (int i = 0; i <= 8; ++i)
        points.push_back({(float)i / 8.0f, (i % 2) ? 1.0f : 0.0f, (i % 3) * 0.4f});
    CurveSamples samples{};
    sampleCurve(points, StepRule::laterPoint, samples);
    return samples;
}

// Mixes the kinds of modulator by index: even ones are synced, while envelopes (3, 7, ...) and
// one-shots (5, 13, ...) fall on odd, unsynced ones. A count of 1 therefore measures a single
// synced state.
void fillEngine(ModulationEngine& engine, int count)
{
    const CurveSamples curve = sineLikeCurve();
    for (int i = 0; i < count; ++i)
    {
        auto* state = engine.registerState("lfo-" + juce::String(i));
        state->synced = (i % 2) == 0;
        state->rateHz = 0.5 + i * 0.1;
        state->barsPerCycle = 0.25 * (1 + i % 4);
        state->isEnvelope = (i % 4) == 3;
        state->oneshot = (i % 8) == 5;
        state->curveTable.publish(curve);
    }
    engine.sampleRate = benchSampleRate;
    engine.isPlaying = true;
}

void BM_ModulatorBlockPass(benchmark::State& run)
{
    const int modulators = (int)run.range(0);
    const int blockSize = (int)run.range(1);
    ModulationEngine engine;
    fillEngine(engine, modulators);

    double ppq = 0.0;
    for (auto _ : run)
    {
        engine.ppqPosition = ppq;
        engine.processModulators(blockSize);
        // Moves the position on by the block's length in quarter notes, two a second: 512 samples
        // add about 0.0213.
        ppq += blockSize / benchSampleRate * 2.0; // 120 bpm
    }

    // Time per block over the block's own duration (0.01 is 1% of the budget).
    const double blockSeconds = blockSize / benchSampleRate;
    // The rate flag gives blockSeconds times iterations over elapsed time, and the inversion turns
    // that into time per pass over blockSeconds. For 64 samples (1.33 ms), a pass of 13.3
    // microseconds reports 0.01.
    run.counters["block_fraction"] = benchmark::Counter(
        blockSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ModulatorBlockPass)->ArgsProduct({{1, 16, 64, 256}, {64, 512}});

void BM_CurveLookup(benchmark::State& run)
{
    CurveTable table;
    table.publish(sineLikeCurve());
    float phase = 0.0f;
    float value = 0.0f;
    for (auto _ : run)
    {
        table.lookup(phase, value);
        // Keeps the compiler from dropping a lookup whose result is otherwise unused.
        benchmark::DoNotOptimize(value);
        // Sweeps the curve in about 1000 lookups; subtracting 1 instead of resetting to 0 keeps
        // the overshoot and holds the phase below 1.
        phase += 0.001f;
        if (phase >= 1.0f)
            phase -= 1.0f;
    }
}
BENCHMARK(BM_CurveLookup);

void BM_BuildCurveTable(benchmark::State& run)
{
    const juce::ValueTree root{IDs::Ferrulo};
    ModulationEngine engine;
    ModulatorNode node("lfo-bench", root, &engine);
    const int points = (int)run.range(0);
    // The divisor needs at least two points, the smallest size registered. Filling the anchors
    // before the timed loop leaves only the builds in the figure.
    for (int i = 0; i < points; ++i)
        node.anchors.push_back(
            {(float)i / (float)(points - 1), (i % 2) ? 1.0f : 0.0f, (i % 5) * 0.25f});

    for (auto _ : run)
        node.buildCurveTable();
}
BENCHMARK(BM_BuildCurveTable)->Arg(2)->Arg(16)->Arg(64);
} // namespace
