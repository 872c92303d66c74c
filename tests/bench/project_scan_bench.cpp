// Cost of one project scan over 200 tracks with 10 effects of 200 parameters
// each (400,000 parameter names) in the simulated REAPER. Figures only:
//
// scan_per_reference  one scan over one pass of the reference loop
//                     (ReferenceLoop.h), measured in the same run
// reaper_share        the part of the scan spent in the bare REAPER calls
//                     that read the parameter names (the same calls made
//                     in a plain loop, over the whole scan)
//
// e.g. build/tests/bench/project_scan_bench

#include "ReferenceLoop.h"

#include "foundation/host/ProjectScan.h"
#include "platform/reaper/SimulatedReaper.h"
#include "foundation/host/ReaperApi.h"
#include "tests/support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
constexpr int trackCount = 200;
constexpr int fxPerTrack = 10;
// The effect's own sliders; REAPER adds Bypass, Wet and Delta to them.
constexpr int slidersPerFx = 197;

std::string wideEffect()
{
    std::string text = "desc:Wide Bench Effect\n";
    for (int s = 1; s <= slidersPerFx; ++s)
        text += "slider" + std::to_string(s) + ":0.5<0,1,0.01>Control " + std::to_string(s) + "\n";
    return text + "@sample\n";
}

struct WideProject
{
    WideProject()
    {
        resource.write("Effects/bench/wide.jsfx", wideEffect());
        ReaperApi::bindAll([this](const char* name) { return sim.getReaperApi(name); });
        for (int t = 0; t < trackCount; ++t)
        {
            MediaTrack* track = sim.addTrack("Track " + std::to_string(t + 1));
            for (int f = 0; f < fxPerTrack; ++f)
                ReaperApi::TrackFX_AddByName(track, "JS: bench/wide.jsfx", false, -1);
        }
    }

    // The parameter names alone, read as the scan reads them.
    long readNamesOnly() const
    {
        long names = 0;
        char buffer[256];
        for (int t = 0; t < trackCount; ++t)
        {
            MediaTrack* track = ReaperApi::GetTrack(nullptr, t);
            for (int f = 0; f < fxPerTrack; ++f)
            {
                const int count = ReaperApi::TrackFX_GetNumParams(track, f);
                for (int p = 0; p < count; ++p)
                    names += ReaperApi::TrackFX_GetParamName(track, f, p, buffer, sizeof buffer);
            }
        }
        return names;
    }

    TemporaryFolder resource;
    simreaper::SimulatedReaper sim{resource.path()};
};

void BM_ProjectScan(benchmark::State& run)
{
    WideProject project;
    ReaProject* current = ReaperApi::EnumProjects(-1, nullptr, 0);
    std::size_t params = 0;
    for (auto _ : run)
    {
        const auto scan = readProjectScan(current);
        params = 0;
        for (const auto& track : scan)
            for (const auto& fx : track.trackFx)
                params += fx.params.size();
        benchmark::DoNotOptimize(params);
    }

    const auto scanOnce = [current] { benchmark::DoNotOptimize(readProjectScan(current)); };
    const double scanSeconds = bench_reference::secondsPerCall(scanOnce, 1, 3);
    const double namesSeconds = bench_reference::secondsPerCall(
        [&project] { benchmark::DoNotOptimize(project.readNamesOnly()); }, 1, 3);
    run.counters["params"] = (double)params;
    run.counters["scan_per_reference"] = bench_reference::ratioToReference(scanOnce, 1);
    run.counters["reaper_share"] = namesSeconds / scanSeconds;
}
BENCHMARK(BM_ProjectScan)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
