// Cost of one timer tick of a running instance (Extension::timerTick, every
// step of it) in a project of 100 tracks: the host track, 8 slot tracks and
// 91 tracks with a filter; 32 carriers (macros, LFOs and envelopes, four per
// slot), 256 knobs on the filters' parameters, each linked once, and an open
// page that records what it is sent. One audio block runs between ticks,
// untimed. With the transport stopped nothing moves and the page hears
// next to nothing; with it playing (BM_TimerTick/1) the LFOs run and the
// knobs they modulate move on every tick. BM_TimerTick/2 plays REAPER's
// automation besides, after a full undo history: between ticks the
// parameters of 64 knobs and the value sliders of every carrier move, and
// each tick takes every move in as REAPER's edit, kept with its place in the
// undo list. Figures only:
//
// tick_fraction_of_goal  the mean tick over the 1 ms it should stay under
// tick_per_reference     the mean tick over one pass of the reference loop
//                        (ReferenceLoop.h), measured in the same run
// page_bytes_per_tick    what the page was sent per tick
// undo_steps             the steps of the undo list (2: the history full)
//
// e.g. build/tests/bench/timer_tick_bench

#include "BoundInstance.h"
#include "ReferenceLoop.h"

#include "extension/instance/Extension.h"
#include "foundation/host/GuidText.h"
#include "modulation/graph/GraphTreeNames.h"
#include "platform/reaper/SimulatedReaper.h"
#include "platform/vst3host/HostContext.h"
#include "foundation/shared/Identifiers.h"
#include "shell/processor/PluginProcessor.h"
#include "foundation/host/ReaperApi.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/RecordingWebView.h"
#include "tests/support/StateTrees.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int slotCount = 8;
constexpr int effectTrackCount = 91; // 100 with the host and slot tracks
constexpr int carrierCount = 32;
constexpr int knobCount = 256;
constexpr int paramsPerFilter = 3;
constexpr double tickGoalSeconds = 0.001;
constexpr int automatedKnobCount = 64;

enum Case
{
    stopped,
    playing,
    automationPlaying,
};

class TickProject
{
public:
    explicit TickProject(Case played) : automated(played == automationPlaying)
    {
        const bool playing = played != stopped;
        instance.addFilterTracks(effectTrackCount);
        instance.bind();
        addSlots();
        addSourcesAndKnobs();
        extension().pageUpdates.webView = &page;
        instance.processor->setRateAndBufferSizeDetails(48000.0, 512);
        instance.processor->prepareToPlay(48000.0, 512);
        transport.position.setIsPlaying(playing);
        transport.position.setBpm(120.0);
        transport.position.setPpqPosition(0.0);
        instance.processor->setPlayHead(&transport);
        instance.sim.setPlayState(playing ? 1 : 0);
    }

    ~TickProject() { extension().pageUpdates.webView = nullptr; }

    Extension& extension() { return instance.extension(); }

    // Steps on a tree of their own, in a history cleared first, until each
    // new one drops the oldest (the instance keeps the undo manager's
    // default limits).
    void fillUndoHistory()
    {
        auto& undo = extension().undoManager;
        undo.clearUndoHistory();
        juce::ValueTree filler{"Filler"};
        for (int i = 0, count = -1; count != undo.getUndoDescriptions().size(); ++i)
        {
            count = undo.getUndoDescriptions().size();
            undo.beginNewTransaction("Step " + juce::String(i));
            filler.setProperty(IDs::Value, i, &undo);
        }
    }

    int undoSteps() { return extension().undoManager.getUndoDescriptions().size(); }

    // One audio block on this thread (after REAPER's automation moved its
    // parameters, when it plays), then the scripts the page was sent since
    // the last call dropped; returns their length in bytes.
    std::size_t betweenTicks()
    {
        if (automated)
            playAutomation();
        instance.processor->processBlock(buffer, midi);
        if (transport.position.getIsPlaying())
        {
            // A tick's worth of playing: about 33 ms at 120 beats a minute.
            transport.position.setPpqPosition(*transport.position.getPpqPosition() + 0.066);
            instance.sim.advance(0.033);
        }
        std::size_t bytes = 0;
        for (const auto& script : page.scripts)
            bytes += script.getNumBytesAsUTF8();
        page.scripts.clearQuick();
        return bytes;
    }

    int carriers() { return extension().carriers.size(); }
    int automatedMoves() { return automated ? automatedKnobCount + carriers() : 0; }
    int trackCount() { return ReaperApi::CountTracks(nullptr); }
    int graphNodes() { return extension().paramLinkManager.nodes.size(); }

private:
    // REAPER's automation moves the first knobs' parameters and every
    // carrier's value slider (a macro's value, an LFO's or envelope's rate).
    void playAutomation()
    {
        automationPhase += 0.1;
        const auto level = [this](int i)
        { return 0.3 + 0.2 * std::sin(automationPhase + 0.1 * i); };
        auto& ext = extension();
        for (int k = 0; k < automatedKnobCount; ++k)
        {
            const auto knob = ext.paramsTree.getChild(k);
            ReaperApi::TrackFX_SetParamNormalized(ReaperApi::GetTrack(nullptr, knob[IDs::Track]),
                                                  knob[IDs::FX], knob[IDs::Param], level(k));
        }
        for (int c = 0; c < ext.carriers.size(); ++c)
        {
            const auto at = ext.carriers[c]->resolve();
            if (at.found)
                ReaperApi::TrackFX_SetParamNormalized(at.track, at.fxIndex, 0, level(c));
        }
    }

    void addSlots()
    {
        auto& ext = extension();
        while (ext.rootTree.getChildWithName(IDs::Slots).getNumChildren() < slotCount)
            ext.createSlot();
        ext.ensureSlotTracks();
        ext.syncSlotTrackOrder();
    }

    std::vector<int> effectTracks()
    {
        std::vector<int> indexes;
        for (int t = 0; t < trackCount(); ++t)
        {
            char name[64] = {};
            ReaperApi::GetTrackName(ReaperApi::GetTrack(nullptr, t), name, sizeof name);
            if (std::string(name).rfind("Track ", 0) == 0)
                indexes.push_back(t);
        }
        return indexes;
    }

    void addSourcesAndKnobs()
    {
        auto& ext = extension();
        auto& graph = ext.paramLinkManager;
        const auto slots = ext.rootTree.getChildWithName(IDs::Slots);
        std::vector<juce::ValueTree> sources;
        for (int s = 0; s < carrierCount; ++s)
        {
            const bool macro = s % 2 == 0;
            juce::ValueTree source((macro ? "Macro" : "LFO") + juce::String(s + 1));
            source.setProperty(IDs::id, (macro ? "macro-" : "lfo-") + juce::Uuid().toString(),
                               nullptr);
            source.setProperty(IDs::selected_slot, slots.getChild(s % slotCount)[IDs::id], nullptr);
            source.setProperty(IDs::Value, 0.5, nullptr);
            if (!macro)
                source.appendChild(modulatorProps(s % 8 == 7), nullptr);
            ext.macrosTree.appendChild(source, nullptr);
            graph.addedMacroIds.add(GraphTreeNames::idOf(source));
            sources.push_back(source);
        }
        const auto tracks = effectTracks();
        for (int k = 0; k < knobCount; ++k)
        {
            juce::ValueTree knob("Param" + juce::String(k + 1));
            knob.setProperty(IDs::id, "knob-" + juce::Uuid().toString(), nullptr);
            knob.setProperty(IDs::Track, tracks[(std::size_t)k % tracks.size()], nullptr);
            knob.setProperty(IDs::FX, 0, nullptr);
            knob.setProperty(IDs::Param, (k / (int)tracks.size()) % paramsPerFilter, nullptr);
            knob.setProperty(IDs::BaseValue, 0.4, nullptr);
            ext.paramsTree.appendChild(knob, nullptr);
            graph.addedParamIds.add(GraphTreeNames::idOf(knob));
            juce::ValueTree entry(knob.getType());
            entry.setProperty(IDs::id, "control-" + juce::Uuid().toString(), nullptr);
            entry.setProperty(IDs::ModDepth, 0.3, nullptr);
            sources[(std::size_t)k % sources.size()].appendChild(entry, nullptr);
        }
        graph.setTree(ext.rootTree);
        ext.scanProject();
        graph.rebuild(ext.modulationEngine, ext.carriers, ext.modulatorNodes, ext.projectScan);
    }

    static juce::ValueTree modulatorProps(bool envelope)
    {
        auto props =
            state_trees::modulatorProps(envelope, {{IDs::mode, "Free"}, {IDs::freeRate, 0.7}});
        for (int a = 0; a < 5; ++a)
            props.appendChild(state_trees::anchor(a + 1, a / 4.0, a % 2), nullptr);
        return props;
    }

    // The host's transport as the plug-in's blocks see it.
    struct Transport : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return position; }
        PositionInfo position;
    };

    const bool automated;
    double automationPhase = 0.0;
    BoundInstance instance{"Tick Bench.RPP"};
    Transport transport;
    RecordingWebView page;
    juce::AudioBuffer<float> buffer{2, 512};
    juce::MidiBuffer midi;
};

void BM_TimerTick(benchmark::State& run)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto played = static_cast<Case>(run.range(0));
    TickProject project(played);
    auto& extension = project.extension();
    if (played == automationPlaying)
        project.fillUndoHistory();
    // The page's first batch states everything; the figures are about the
    // ticks after it.
    extension.timerTick();
    project.betweenTicks();
    double tickSeconds = 0.0;
    std::size_t pageBytes = 0;
    for (auto _ : run)
    {
        run.PauseTiming();
        pageBytes += project.betweenTicks();
        run.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        extension.timerTick();
        tickSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    const double ticks = (double)run.iterations();
    const double tick = tickSeconds / ticks;
    run.counters["tracks"] = project.trackCount();
    run.counters["carriers"] = project.carriers();
    run.counters["graph_nodes"] = project.graphNodes();
    run.counters["page_bytes_per_tick"] = (double)pageBytes / ticks;
    run.counters["transport_playing"] = played != stopped;
    run.counters["reaper_moves_per_tick"] = project.automatedMoves();
    run.counters["undo_steps"] = project.undoSteps();
    run.counters["tick_fraction_of_goal"] = tick / tickGoalSeconds;
    run.counters["tick_per_reference"] = tick / bench_reference::referenceSeconds();
}
BENCHMARK(BM_TimerTick)
    ->Arg(stopped)
    ->Arg(playing)
    ->Arg(automationPlaying)
    ->Unit(benchmark::kMicrosecond);
} // namespace
