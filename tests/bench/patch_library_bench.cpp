// Cost of a patch save against a bare listing of the library, through the
// page events' handlers on an instance with a recording page: a library of
// 300 patches, each with a 130 kB preview (about 38 MB of files). Figures
// only:
//
// listing_seconds        one GET_ALL_PATCHES: every file read and parsed,
//                        the library written, encoded and sent
// rewrite_per_listing    one SAVE_PATCH of a record the library holds (a
//                        favourite toggled), with the library it sends,
//                        over one bare listing
// new_save_per_listing   one SAVE_PATCH of a new record, with its library,
//                        over one bare listing (its file deleted untimed)
// library_mb             the library's JSON text, in MB
//
// Each figure is the fastest of a few rounds, the save's and the listing's
// interleaved, so that both see the same machine.
//
// e.g. build/tests/bench/patch_library_bench

#include "editing/library/patches/PatchFiles.h"
#include "extension/instance/Extension.h"
#include "handlers/events/PatchEvents.h"
#include "pagechannel/protocol/JsonText.h"
#include "tests/support/RecordingWebView.h"
#include "tests/support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace
{
constexpr int patchCount = 300;
constexpr int previewBytes = 130'000;
constexpr int rounds = 3;

juce::var patchRecord(const juce::String& id, bool favorite)
{
    auto* record = new juce::DynamicObject();
    record->setProperty("id", id);
    record->setProperty("name", "Patch " + id.fromLastOccurrenceOf("-", false, false));
    record->setProperty("category", "user");
    record->setProperty("tags", juce::Array<juce::var>{"bass", "warm"});
    record->setProperty("author", "User");
    record->setProperty("description", "A patch of the benchmark's library");
    record->setProperty("favorite", favorite);
    record->setProperty("createdAt", 1765800000000.0);
    record->setProperty("preview", "data:image/png;base64," +
                                       juce::String::repeatedString("QUJD", previewBytes / 4));
    record->setProperty("data", "<Patch><Macro id=\"m-1\" value=\"0.5\"/></Patch>");
    return juce::var(record);
}

double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PatchSaveAgainstListing(benchmark::State& run)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryFolder data;
    RecordingWebView page;
    page.extension->presetsFolder = juce::File(data.path());
    // Written as a save writes them, without a save's reading of the library.
    const auto folder = patchFilesFolderIn(page.extension->presetsFolder);
    folder.createDirectory();
    for (int i = 1; i <= patchCount; ++i)
        folder.getChildFile("Patch " + juce::String(i) + ".frpatch")
            .replaceWithText(
                json_text::toMultiLineString(patchRecord("patch-" + juce::String(i), false)));

    const auto handle =
        [&page](void (*handler)(EventContext&, const juce::var&), const juce::var& payload)
    {
        EventContext context(page);
        handler(context, payload);
        page.scripts.clearQuick();
    };

    double listing = 1e9, rewrite = 1e9, newSave = 1e9;
    bool favorite = false;
    for (auto _ : run)
    {
        for (int r = 0; r < rounds; ++r)
        {
            listing =
                std::min(listing, secondsOf([&] { handle(page_events::onGetAllPatches, {}); }));
            favorite = !favorite;
            rewrite = std::min(
                rewrite,
                secondsOf(
                    [&] { handle(page_events::onSavePatch, patchRecord("patch-150", favorite)); }));
            newSave = std::min(
                newSave,
                secondsOf([&]
                          { handle(page_events::onSavePatch, patchRecord("patch-new", false)); }));
            folder.getChildFile("Patch new.frpatch").deleteFile();
        }
    }
    run.counters["patches"] = patchCount;
    run.counters["library_mb"] =
        (double)listPatchFiles(page.extension->presetsFolder).getNumBytesAsUTF8() / 1e6;
    run.counters["listing_seconds"] = listing;
    run.counters["rewrite_per_listing"] = rewrite / listing;
    run.counters["new_save_per_listing"] = newSave / listing;
}
BENCHMARK(BM_PatchSaveAgainstListing)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace
