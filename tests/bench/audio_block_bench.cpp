// Cost of one audio block of the modulation engine: 64 LFOs and envelopes,
// 256 knobs (FX parameters, track volumes and pans) and 512 links, at 64
// and 512 samples. Figures only, as fractions of the block's own duration at
// 48 kHz (0.01 is 1% of the budget):
//
// block_fraction   the whole block against the simulated REAPER
// own_fraction     the plug-in's own share: the same block against a bare
//                  REAPER that answers from plain arrays, so that each REAPER
//                  call costs the plug-in little more than making it (the
//                  modulators, the graph pass and its calls)
// reaper_fraction  the difference, the work inside the simulated REAPER
// reaper_calls     REAPER calls a block
//
// Each time is the fastest of several rounds of blocks, the two REAPERs
// taking turns, so that other work on a shared machine weighs little.
//
// e.g. build/tests/bench/audio_block_bench

#include "modulation/realtime/AudioBlockEvaluation.h"
#include "modulation/realtime/CurveSampling.h"
#include "modulation/realtime/ModulationEngine.h"
#include "modulation/ParamLinkManager.h"
#include "platform/reaper/SimulatedReaper.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"
#include "tests/audio/ReaperCallWrap.h"
#include "tests/support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr double benchSampleRate = 48000.0;
constexpr int modulatorCount = 64;
constexpr int knobCount = 256;
constexpr int linksPerKnob = 2;
constexpr int trackCount = 16;
constexpr int fxPerTrack = 4;
constexpr int paramsPerFx = 4;

using LookUp = std::function<void*(const char* name)>;

// The REAPER calls of the audio path answered from arrays: as little cost
// as a REAPER can have, so that a block against it is the engine's own.
namespace bare
{
struct Fx
{
    GUID guid{};
    double params[paramsPerFx] = {};
};

struct Track
{
    GUID guid{};
    Fx fx[fxPerTrack];
    double volume = 1.0;
    double pan = 0.0;
};

Track tracks[trackCount + 1]; // the master track last

Track& of(MediaTrack* track)
{
    return *reinterpret_cast<Track*>(track);
}

MediaTrack* handle(Track& track)
{
    return reinterpret_cast<MediaTrack*>(&track);
}

int CountTracks(ReaProject*)
{
    return trackCount;
}

MediaTrack* GetTrack(ReaProject*, int index)
{
    return index >= 0 && index < trackCount ? handle(tracks[index]) : nullptr;
}

MediaTrack* GetMasterTrack(ReaProject*)
{
    return handle(tracks[trackCount]);
}

GUID* GetTrackGUID(MediaTrack* track)
{
    return &of(track).guid;
}

GUID* TrackFX_GetFXGUID(MediaTrack* track, int fx)
{
    return fx >= 0 && fx < fxPerTrack ? &of(track).fx[fx].guid : nullptr;
}

double TrackFX_GetParamNormalized(MediaTrack* track, int fx, int param)
{
    return of(track).fx[fx].params[param];
}

bool TrackFX_SetParamNormalized(MediaTrack* track, int fx, int param, double value)
{
    of(track).fx[fx].params[param] = value;
    return true;
}

bool GetTrackUIVolPan(MediaTrack* track, double* volume, double* pan)
{
    if (volume != nullptr)
        *volume = of(track).volume;
    if (pan != nullptr)
        *pan = of(track).pan;
    return true;
}

double SetTrackUIVolume(MediaTrack* track, double volume, bool, bool, int)
{
    return of(track).volume = volume;
}

double SetTrackUIPan(MediaTrack* track, double pan, bool, bool, int)
{
    return of(track).pan = pan;
}

// Every other function of the table: never called on the audio path.
[[noreturn]] void notOnTheAudioPath()
{
    std::abort();
}

void* lookUp(const char* name)
{
    for (int t = 0; t <= trackCount; ++t)
    {
        tracks[t].guid.Data1 = (std::uint32_t)(t + 1);
        for (int f = 0; f < fxPerTrack; ++f)
            tracks[t].fx[f].guid.Data1 = (std::uint32_t)(1000 + t * fxPerTrack + f);
    }
#define FERRULO_BARE(fname)                                                                        \
    if (std::strcmp(name, #fname) == 0)                                                            \
        return reinterpret_cast<void*>(&fname);
    FERRULO_BARE(CountTracks)
    FERRULO_BARE(GetTrack)
    FERRULO_BARE(GetMasterTrack)
    FERRULO_BARE(GetTrackGUID)
    FERRULO_BARE(TrackFX_GetFXGUID)
    FERRULO_BARE(TrackFX_GetParamNormalized)
    FERRULO_BARE(TrackFX_SetParamNormalized)
    FERRULO_BARE(GetTrackUIVolPan)
    FERRULO_BARE(SetTrackUIVolume)
    FERRULO_BARE(SetTrackUIPan)
#undef FERRULO_BARE
    return reinterpret_cast<void*>(&notOnTheAudioPath);
}

// The bare REAPER again, each call counted.
long calls = 0;

struct Counting
{
    template <std::size_t, typename Result, typename... Args>
    static Result call(Result (*real)(Args...), Args... args)
    {
        ++calls;
        return real(args...);
    }
};

void* countingLookUp(const char* name)
{
    return reaper_call_wrap::wrap<Counting>(name, lookUp(name));
}
} // namespace bare

// The simulated REAPER with the same tracks and effects.
struct SimulatedProject
{
    SimulatedProject()
    {
        ReaperApi::bindAll(lookUp());
        for (int t = 0; t < trackCount; ++t)
        {
            MediaTrack* track = sim.addTrack("Synth " + std::to_string(t));
            for (int fx = 0; fx < fxPerTrack; ++fx)
                ReaperApi::TrackFX_AddByName(track, "VST3: SimFilter", false, -1);
        }
    }

    LookUp lookUp()
    {
        return [this](const char* name) { return sim.getReaperApi(name); };
    }

    TemporaryFolder resource;
    simreaper::SimulatedReaper sim{resource.path()};
};

// A triangle: the cost of a lookup does not depend on the curve's shape.
CurveSamples triangleCurve()
{
    CurveSamples samples{};
    sampleCurve({{0.0f, 0.0f, 0.5f}, {0.5f, 1.0f, 0.5f}, {1.0f, 0.0f, 0.5f}}, StepRule::laterPoint,
                samples);
    return samples;
}

// The engine and its run-time graph over whichever REAPER `lookUp` binds.
class BlockBench
{
public:
    BlockBench(LookUp reaper, bool skewed) : lookUp(std::move(reaper)), skewedLinks(skewed)
    {
        bind();
        addModulators();
        addKnobs();
        linkKnobs();
        engine.sampleRate = benchSampleRate;
        engine.bpm = 120.0;
        engine.isPlaying = true;
    }

    void bind() { ReaperApi::bindAll(lookUp); }

    void runBlock(int numSamples)
    {
        engine.ppqPosition = ppq;
        evaluateAudioBlock(engine, graph, numSamples);
        ppq += numSamples / benchSampleRate * 2.0; // 120 bpm
    }

    // Seconds per block over `blocks` blocks.
    double timeBlocks(int numSamples, int blocks)
    {
        bind();
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < blocks; ++b)
            runBlock(numSamples);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        return std::chrono::duration<double>(elapsed).count() / blocks;
    }

private:
    void addModulators()
    {
        const CurveSamples curve = triangleCurve();
        for (int i = 0; i < modulatorCount; ++i)
        {
            auto* state = engine.registerState("lfo-" + juce::String(i));
            state->synced = (i % 2) == 0;
            state->rateHz = 0.5 + i * 0.1;
            state->barsPerCycle = 0.25 * (1 + i % 4);
            state->isEnvelope = (i % 4) == 3;
            state->curveTable.publish(curve);
            auto* node = addNode(ModulationNodeType::modulator, juce::ValueTree("LFO1"),
                                 DestinationKind::fxParameter);
            node->modulatorState = state;
        }
    }

    // Track volumes and pans first, then FX parameters, 256 in all.
    void addKnobs()
    {
        for (int i = 0; i < knobCount; ++i)
        {
            juce::ValueTree knob("Param1");
            knob.setProperty(IDs::Track, i % trackCount, nullptr);
            std::int32_t kind = DestinationKind::fxParameter;
            if (i < 2 * trackCount)
            {
                kind = i < trackCount ? DestinationKind::trackVolume : DestinationKind::trackPan;
                knob.setProperty(IDs::FX, -1, nullptr);
                knob.setProperty(IDs::Param, kind, nullptr);
            }
            else
            {
                const int slot = i / trackCount;
                knob.setProperty(IDs::FX, slot % fxPerTrack, nullptr);
                knob.setProperty(IDs::Param, (slot / fxPerTrack) % paramsPerFx, nullptr);
            }
            knob.setProperty(IDs::BaseValue, 0.3, nullptr);
            addNode(ModulationNodeType::destination, knob, kind);
        }
    }

    // Two links onto every knob, the second bipolar, and skewed when asked
    // (a skew other than 0.5 costs a power per link and block).
    void linkKnobs()
    {
        for (int k = 0; k < knobCount; ++k)
        {
            const int target = modulatorCount + k;
            auto* node = graph.nodes[target];
            node->firstLink = graph.links.size();
            node->linkCount = linksPerKnob;
            for (int l = 0; l < linksPerKnob; ++l)
            {
                juce::ValueTree entry("Param1");
                entry.setProperty(IDs::ModDepth, 0.1 + 0.1 * ((k + l) % 4), nullptr);
                entry.setProperty(IDs::Bipolar, l == 1, nullptr);
                entry.setProperty(IDs::Skew, skewedLinks && l == 1 ? 0.3 : 0.5, nullptr);
                graph.links.add(
                    new ModulationLink((k * 7 + l * 13) % modulatorCount, target, entry));
            }
        }
    }

    ModulationNode* addNode(std::int32_t type, const juce::ValueTree& tree, std::int32_t kind)
    {
        auto* node = graph.nodes.add(new ModulationNode());
        initModulationNode(*node, tree, kind, type);
        node->active = true;
        return node;
    }

    LookUp lookUp;
    bool skewedLinks = false;
    ModulationEngine engine;
    ParamLinkManager graph;
    double ppq = 0.0;
};

void BM_AudioBlock(benchmark::State& run)
{
    const int numSamples = (int)run.range(0);
    const bool skewed = run.range(1) != 0;
    const double budget = numSamples / benchSampleRate;
    SimulatedProject project;
    BlockBench simulated(project.lookUp(), skewed);
    BlockBench own(bare::lookUp, skewed);

    simulated.bind();
    for (auto _ : run)
        simulated.runBlock(numSamples);

    constexpr int rounds = 41;
    constexpr int blocksPerRound = 100;
    double withReaper = 1.0;
    double alone = 1.0;
    for (int r = 0; r < rounds; ++r)
    {
        withReaper = std::min(withReaper, simulated.timeBlocks(numSamples, blocksPerRound));
        alone = std::min(alone, own.timeBlocks(numSamples, blocksPerRound));
    }

    constexpr int countedBlocks = 10;
    BlockBench counted(bare::countingLookUp, skewed);
    counted.timeBlocks(numSamples, countedBlocks); // past the first blocks' hand-overs
    bare::calls = 0;
    counted.timeBlocks(numSamples, countedBlocks);

    run.counters["block_fraction"] = withReaper / budget;
    run.counters["own_fraction"] = alone / budget;
    run.counters["reaper_fraction"] = (withReaper - alone) / budget;
    run.counters["reaper_calls"] = (double)bare::calls / countedBlocks;
}
// Arguments: samples per block; 1 when half the links are skewed.
BENCHMARK(BM_AudioBlock)->ArgsProduct({{64, 512}, {0, 1}});
} // namespace
