// Cost of one export of the editor state document in a large project of a
// running instance: 4 slots, 150 macros and LFOs (their carriers on the
// selected slot's track, each with a shown automation lane), 400 link
// entries, 400 knobs on effect parameters and 20 comments, all in the
// selected slot. One export builds the document (with one formatted value
// per knob and one envelope chunk per carrier from the simulated REAPER),
// writes it as JSON, Base64 and the page's script, and the script of its
// edges. Figures only:
//
// export_per_reference  one export over one pass of the reference loop
//                       (ReferenceLoop.h), measured in the same run
// build_per_reference   building the document's objects alone
// document_bytes        the document's JSON text
// script_bytes          the page's load script (Base64 inside) and the
//                       edge script together
// display_texts, shown_lanes  knobs with REAPER's text and nodes with a
//                       shown lane (the REAPER reads were made)
//
// With FERRULO_EXPORT_SCRIPTS set to a folder, the two scripts of one export
// are also written there, as the page receives them: "load.js" (the
// document) and "edges.js" (its edges), for the page's own benchmark; and
// the same of a project of a common size (10 macros, 6 LFOs, 30 knobs, 40
// link entries, 2 comments) as "realistic-load.js" and "realistic-edges.js".
//
// e.g. build/tests/bench/state_export_bench

#include "BoundInstance.h"
#include "ReferenceLoop.h"

#include "foundation/host/GuidText.h"
#include "modulation/graph/GraphTreeNames.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"
#include "tests/support/StateTrees.h"
#include "handlers/export/StateExport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int slotCount = 4;
constexpr int effectTrackCount = 50;

struct ProjectSize
{
    int sources, lfos, entries, knobs, comments;
};

constexpr ProjectSize largeProject{150, 50, 400, 400, 20}; // two macros to one LFO
constexpr ProjectSize realisticProject{16, 6, 40, 30, 2};

juce::String newId(const char* prefix)
{
    return prefix + juce::Uuid().toString();
}

class ExportProject
{
public:
    explicit ExportProject(ProjectSize projectSize = largeProject) : size(projectSize)
    {
        instance.addFilterTracks(effectTrackCount);
        instance.bind();
        auto& ext = extension();
        while (ext.rootTree.getChildWithName(IDs::Slots).getNumChildren() < slotCount)
            ext.createSlot();
        ext.ensureSlotTracks();
        slot = ext.rootTree[IDs::selected_slot].toString();
        addComments();
        addSourcesKnobsAndLinks();
        showCarrierLanes();
    }

    Extension& extension() { return instance.extension(); }

private:
    void addComments()
    {
        auto comments = extension().rootTree.getChildWithName(IDs::Comments);
        for (int c = 0; c < size.comments; ++c)
        {
            juce::ValueTree comment(IDs::Comment);
            comment.setProperty(IDs::id, "comment-" + juce::String(c), nullptr);
            comment.setProperty(IDs::selected_slot, slot, nullptr);
            comment.setProperty("Label", "Group " + juce::String(c), nullptr);
            comment.setProperty("Width", 600, nullptr);
            comment.setProperty("Height", 400, nullptr);
            comment.setProperty("Collapsed", c % 4 == 3, nullptr);
            comments.appendChild(comment, nullptr);
        }
    }

    // A node of the selected slot at a place of its own, every fifth in a
    // comment.
    void place(juce::ValueTree node, int n)
    {
        node.setProperty(IDs::selected_slot, slot, nullptr);
        node.setProperty(IDs::X, (n % 20) * 200, nullptr);
        node.setProperty(IDs::Y, (n / 20) * 200, nullptr);
        node.setProperty(IDs::theme, "cyberpunk", nullptr);
        if (n % 5 == 0)
            node.setProperty(IDs::ParentComment, "comment-" + juce::String(n % size.comments),
                             nullptr);
    }

    void addSourcesKnobsAndLinks()
    {
        auto& ext = extension();
        auto& graph = ext.paramLinkManager;
        std::vector<juce::ValueTree> sources;
        for (int s = 0; s < size.sources; ++s)
        {
            // The LFOs spread evenly among the macros.
            const bool macro = s * size.lfos % size.sources < size.sources - size.lfos;
            juce::ValueTree source((macro ? "Macro" : "LFO") + juce::String(s + 1));
            source.setProperty(IDs::id, newId(macro ? "macro-" : "lfo-"), nullptr);
            source.setProperty(IDs::Text, "Source " + juce::String(s + 1), nullptr);
            source.setProperty(IDs::Value, 0.5, nullptr);
            place(source, s);
            if (!macro)
                source.appendChild(modulatorProps(), nullptr);
            ext.macrosTree.appendChild(source, nullptr);
            graph.addedMacroIds.add(GraphTreeNames::idOf(source));
            sources.push_back(source);
        }
        for (int k = 0; k < size.knobs; ++k)
        {
            juce::ValueTree knob("Param" + juce::String(k + 1));
            knob.setProperty(IDs::id, newId("knob-"), nullptr);
            knob.setProperty(IDs::Track, 1 + slotCount + k % effectTrackCount, nullptr);
            knob.setProperty(IDs::FX, 0, nullptr);
            knob.setProperty(IDs::Param, k / effectTrackCount % 4, nullptr);
            knob.setProperty(IDs::BaseValue, 0.4, nullptr);
            knob.setProperty(IDs::Text, "Cutoff " + juce::String(k + 1), nullptr);
            place(knob, size.sources + k);
            ext.paramsTree.appendChild(knob, nullptr);
            graph.addedParamIds.add(GraphTreeNames::idOf(knob));
        }
        for (int e = 0; e < size.entries; ++e)
        {
            juce::ValueTree entry("Param" + juce::String(e % size.knobs + 1));
            entry.setProperty(IDs::id, newId("control-"), nullptr);
            entry.setProperty(IDs::Min, 0.1, nullptr);
            entry.setProperty(IDs::Max, 0.8, nullptr);
            entry.setProperty(IDs::ModDepth, 0.3, nullptr);
            place(entry, size.sources + size.knobs + e);
            sources[(std::size_t)e % sources.size()].appendChild(entry, nullptr);
        }
        graph.setTree(ext.rootTree);
        ext.scanProject();
        graph.rebuild(ext.modulationEngine, ext.carriers, ext.modulatorNodes, ext.projectScan);
    }

    void showCarrierLanes()
    {
        for (auto* carrier : extension().carriers)
        {
            const auto location = carrier->resolve();
            if (location.found)
                ReaperApi::GetFXEnvelope(location.track, location.fxIndex, 0, true);
        }
    }

    static juce::ValueTree modulatorProps()
    {
        auto props = state_trees::element(IDs::Props, {{IDs::mode, "Free"},
                                                       {IDs::rate, "1/4"},
                                                       {IDs::freeRate, 0.7},
                                                       {IDs::gridX, "8"},
                                                       {IDs::gridY, "4"}});
        for (int a = 0; a < 16; ++a)
            props.appendChild(state_trees::anchor(a, a / 15.0, (a * 7 % 16) / 15.0), nullptr);
        return props;
    }

    ProjectSize size;
    BoundInstance instance{"Export Bench.RPP"};
    juce::String slot;
};

void writeScriptsIfAsked(const EditorState& state, const juce::String& prefix = {})
{
    const auto* folder = std::getenv("FERRULO_EXPORT_SCRIPTS");
    if (folder == nullptr || *folder == '\0')
        return;
    const juce::File dir(juce::String::fromUTF8(folder));
    dir.createDirectory();
    const auto write = [&dir, folder](const char* name, const juce::String& script)
    {
        // Through a temporary file and a move, so a reader never sees half a script.
        juce::TemporaryFile temp(dir.getChildFile(name));
        if (!temp.getFile().replaceWithText(script, false, false, nullptr) ||
            !temp.overwriteTargetFileWithTemporary())
            std::fprintf(stderr, "could not write %s into %s\n", name, folder);
    };
    write((prefix + "load.js").toRawUTF8(), loadParsedStateScript(state.document));
    write((prefix + "edges.js").toRawUTF8(), refreshEdgesScript(state.edges));
}

void BM_StateExport(benchmark::State& run)
{
    juce::ScopedJuceInitialiser_GUI juce;
    {
        ExportProject realistic(realisticProject);
        writeScriptsIfAsked(buildEditorState(exportInputsOf(realistic.extension())), "realistic-");
    }
    ExportProject project;
    const auto inputs = exportInputsOf(project.extension());
    std::size_t documentBytes = 0, scriptBytes = 0;
    int nodes = 0, edges = 0, rows = 0;
    const auto exportOnce = [&]
    {
        const auto state = buildEditorState(inputs);
        const auto load = loadParsedStateScript(state.document);
        const auto edgeScript = refreshEdgesScript(state.edges);
        scriptBytes = load.getNumBytesAsUTF8() + edgeScript.getNumBytesAsUTF8();
    };
    for (auto _ : run)
        exportOnce();

    const auto state = buildEditorState(inputs);
    writeScriptsIfAsked(state);
    documentBytes = editorStateJson(state.document).size();
    nodes = state.document["nodes"].size();
    edges = state.document["edges"].size();
    rows = state.document["modTableRows"].size();
    int displayTexts = 0, shownLanes = 0;
    for (const auto& node : *state.document["nodes"].getArray())
    {
        displayTexts += node["data"].hasProperty("displayValue") ? 1 : 0;
        shownLanes += (bool)node["data"]["automationLaneVisible"] ? 1 : 0;
    }
    run.counters["display_texts"] = displayTexts;
    run.counters["shown_lanes"] = shownLanes;
    run.counters["carriers"] = project.extension().carriers.size();
    run.counters["nodes"] = nodes;
    run.counters["edges"] = edges;
    run.counters["rows"] = rows;
    run.counters["document_bytes"] = (double)documentBytes;
    run.counters["script_bytes"] = (double)scriptBytes;
    run.counters["export_per_reference"] = bench_reference::ratioToReference(exportOnce, 5);
    run.counters["build_per_reference"] =
        bench_reference::ratioToReference([&] { buildEditorState(inputs); }, 5);
}
BENCHMARK(BM_StateExport)->Unit(benchmark::kMillisecond);
} // namespace
