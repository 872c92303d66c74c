// Cost of a paste of many nodes onto a crowded canvas, as the user does it:
// a running instance whose selected slot holds N macros in a square block
// at one node's pitch; "COPY_NODES" of all of them, then "PASTE_NODES" at
// the block's middle, where every pasted macro lands on one of the graph's.
// One paste runs from the page event until the page has been sent the new
// document (the full refresh): the patch text read back, N fresh types and
// ids, the group's nearest free place, the writes with undo, the modulation
// graph rebuilt and the document exported. Each paste is undone, untimed,
// before the next. On the 200 grid and on the 10 grid (setting
// "smallGrid"), for N = 250, 1,000 and 4,000; figures only:
//
// time            one paste (wall clock, one core)
// per_node_us     that time over N
// per_reference   one paste over one pass of the reference loop
//                 (ReferenceLoop.h)
// landed_dx/dy    where the group landed from the drop point: the same
//                 place on every run
// and the growth of the time with N (Google Benchmark's fit, "BigO").
//
// e.g. build/tests/bench/paste_bench

#include "BoundInstance.h"
#include "ReferenceLoop.h"

#include "foundation/shared/Identifiers.h"
#include "handlers/events/EventRegistry.h"
#include "handlers/host/WebView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
constexpr int pitch = 200;

// The page the instance talks to: what it is sent is counted, not shown.
struct CountingWebView : WebView
{
    explicit CountingWebView(Extension& instance) : WebView(instance) {}
    void evaluateScript(const juce::String& script) override
    {
        ++scripts;
        bytes += script.length();
    }
    int scripts = 0;
    juce::int64 bytes = 0;
};

const PageEventEntry& entryOf(const char* name)
{
    const auto table = pageEventTable();
    const auto entry =
        std::find_if(table.begin(), table.end(),
                     [name](const PageEventEntry& e) { return juce::String(e.name) == name; });
    if (entry == table.end())
    {
        std::fprintf(stderr, "%s is not registered\n", name);
        std::abort();
    }
    return *entry;
}

juce::var object(std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [key, value] : properties)
        object->setProperty(key, value);
    return juce::var(object);
}

class PasteProject
{
public:
    PasteProject(int nodeCount, bool smallGrid) : count(nodeCount)
    {
        instance.bind();
        auto& ext = instance.extension();
        page = std::make_unique<CountingWebView>(ext);
        ext.ensureSlotTracks();
        ext.pageUpdates.webView = page.get();
        send("SET_GLOBAL_SETTING", object({{"key", "smallGrid"}, {"value", smallGrid}}));
        const auto slot = ext.rootTree[IDs::selected_slot].toString();
        columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
        juce::Array<juce::var> ids;
        auto macros = ext.rootTree.getChildWithName(IDs::Macros);
        macros.removeAllChildren(nullptr);
        for (int n = 0; n < count; ++n)
        {
            juce::ValueTree macro("Macro" + juce::String(n + 1));
            const auto id = "macro-" + juce::Uuid().toString();
            macro.setProperty(IDs::id, id, nullptr);
            macro.setProperty(IDs::Text, "Macro " + juce::String(n + 1), nullptr);
            macro.setProperty(IDs::Value, 0.5, nullptr);
            macro.setProperty(IDs::X, n % columns * pitch, nullptr);
            macro.setProperty(IDs::Y, n / columns * pitch, nullptr);
            macro.setProperty(IDs::selected_slot, slot, nullptr);
            macros.appendChild(macro, nullptr);
            ids.add(id);
        }
        page->fullRefresh("bench");
        ext.undoManager.clearUndoHistory();
        send("COPY_NODES", object({{"nodeIds", ids}}));
    }

    ~PasteProject() { instance.extension().pageUpdates.webView = nullptr; }

    // Pastes at the block's middle; the seconds it took.
    double paste()
    {
        const int middle = columns * pitch / 2;
        const auto start = std::chrono::steady_clock::now();
        send("PASTE_NODES",
             object({{"dropX", middle}, {"dropY", middle}, {"loadMode", "on-track"}}));
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    void undo() { instance.extension().undoManager.undo(); }

    // Where the first pasted macro landed from the drop point.
    juce::Point<int> landedOffset() const
    {
        const auto macros =
            instance.processor->getExtension().rootTree.getChildWithName(IDs::Macros);
        const auto first = macros.getChild(count);
        const int middle = columns * pitch / 2;
        return {static_cast<int>(first[IDs::X]) - middle / pitch * pitch,
                static_cast<int>(first[IDs::Y]) - middle / pitch * pitch};
    }

    int pastedNodes() const
    {
        return instance.processor->getExtension()
                   .rootTree.getChildWithName(IDs::Macros)
                   .getNumChildren() -
               count;
    }

private:
    void send(const char* name, const juce::var& payload)
    {
        page->receivePageEvent(entryOf(name), payload, nullptr);
    }

    const int count;
    int columns = 1;
    BoundInstance instance{"Paste Bench.RPP"};
    // Made once the instance is bound.
    std::unique_ptr<CountingWebView> page;
};

void pasteOntoABlock(benchmark::State& run, bool smallGrid)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const int count = static_cast<int>(run.range(0));
    PasteProject project(count, smallGrid);
    double seconds = 0;
    int pastes = 0;
    juce::Point<int> landed;
    int pasted = 0;
    for (auto _ : run)
    {
        const double once = project.paste();
        run.SetIterationTime(once);
        seconds += once;
        ++pastes;
        run.PauseTiming();
        landed = project.landedOffset();
        pasted = project.pastedNodes();
        project.undo();
        run.ResumeTiming();
    }
    run.SetComplexityN(count);
    const double perPaste = seconds / std::max(pastes, 1);
    run.counters["per_node_us"] = perPaste / count * 1e6;
    run.counters["per_reference"] = perPaste / bench_reference::referenceSeconds();
    run.counters["pasted"] = pasted;
    run.counters["landed_dx"] = landed.x;
    run.counters["landed_dy"] = landed.y;
}

void BM_PasteOntoABlock_Grid200(benchmark::State& run)
{
    pasteOntoABlock(run, false);
}
void BM_PasteOntoABlock_Grid10(benchmark::State& run)
{
    pasteOntoABlock(run, true);
}

// Both grids at the same sizes, each paste timed alone.
void pasteSizes(benchmark::internal::Benchmark* bench)
{
    bench->Arg(250)
        ->Arg(1000)
        ->Arg(4000)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond)
        ->Complexity();
}

BENCHMARK(BM_PasteOntoABlock_Grid200)->Apply(pasteSizes);
BENCHMARK(BM_PasteOntoABlock_Grid10)->Apply(pasteSizes);
} // namespace
