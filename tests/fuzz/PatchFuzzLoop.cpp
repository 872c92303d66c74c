// Runs patch loading over mutated patch texts: a patch from a file may be
// anything. Each text is loaded into a small graph; a refused text must
// leave the graph as it was and record no undo step, and an accepted one
// must be taken back whole by one undo. REAPER is not bound here, so only
// the reading and the import are exercised. Aborts on the first broken
// promise, naming the iteration; the seed is fixed so that it repeats.
//
// Usage: ferrulo_patch_fuzz_loop [iterations] [seed]

#include "ByteMutator.h"

#include "editing/library/patches/ApplyPatch.h"
#include "foundation/shared/Identifiers.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// Builds the same small tree on each call, one macro with one control, one knob and one comment,
// so no iteration sees what an earlier one left behind. The null undo managers keep this setup out
// of any undo history. Its ids end in digits while the full seed's end in letters ("knob-1",
// "knob-a"), so an unmutated patch brings no id the graph already holds.
juce::ValueTree graph()
{
    juce::ValueTree root{IDs::Ferrulo};
    root.setProperty(IDs::selected_slot, "slot-1", nullptr);
    juce::ValueTree macros{IDs::Macros};
    juce::ValueTree macro{"Macro1"};
    macro.setProperty("id", "macro-1", nullptr);
    macro.appendChild(juce::ValueTree{"Param1"}.setProperty("id", "control-1", nullptr), nullptr);
    macros.appendChild(macro, nullptr);
    juce::ValueTree params{IDs::Params};
    params.appendChild(juce::ValueTree{"Param1"}.setProperty("id", "knob-1", nullptr), nullptr);
    juce::ValueTree comments{IDs::Comments};
    comments.appendChild(juce::ValueTree{"Comment"}.setProperty("id", "comment-1", nullptr),
                         nullptr);
    root.appendChild(params, nullptr);
    root.appendChild(macros, nullptr);
    root.appendChild(comments, nullptr);
    return root;
}

// Copies the UTF-8 bytes without the closing null, since getNumBytesAsUTF8() leaves it out. The
// pointer belongs to the string and is used only while that string is alive.
Bytes bytesOf(const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    return {utf8, utf8 + text.getNumBytesAsUTF8()};
}

// The texts that mutation starts from. The first is a complete patch with awkward spots kept on
// purpose: "control-a" appears twice, "comment-a" is its own parent, and "knob-b" has track and
// effect -1.
std::vector<Bytes> seeds()
{
    const juce::String full =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
        "<Patch originX=\"100.0\" originY=\"200.0\">\r\n"
        "  <PatchMacros>\r\n"
        "    <Macro3 id=\"macro-a\" X=\"300\" Y=\"200\" MidiCC=\"7\" _originalTag=\"Macro3\">\r\n"
        "      <Param3 id=\"control-a\" ModDepth=\"0.5\" target=\"knob-a\"/>\r\n"
        "      <Macro1 id=\"control-a\" ParentComment=\"comment-a\" X=\"1\" Y=\"2\"/>\r\n"
        "      <Param9 id=\"control-b\"/>\r\n"
        "    </Macro3>\r\n"
        "    <LFO2 id=\"lfo-a\" X=\"-5.5\" _originalTag=\"LFO2\"><Props nodeMode=\"ENV\">"
        "<Anchor0 x=\"0\"/></Props></LFO2>\r\n"
        "    <UnAssigned id=\"control-c\" _originalTag=\"UnAssigned\"/>\r\n"
        "  </PatchMacros>\r\n"
        "  <PatchParams>\r\n"
        "    <Param3 id=\"knob-a\" Track=\"2\" FX=\"0\" Param=\"1\" Name=\"VST3: X\" X=\"400\""
        " ParentComment=\"comment-a\" _originalTag=\"Param3\"/>\r\n"
        "    <Param4 id=\"knob-b\" Track=\"-1\" FX=\"-1\" _originalTag=\"Param4\"/>\r\n"
        "    <Param5 id=\"knob-c\" Track=\"0\" FX=\"0\" Item=\"0\" Take=\"0\" "
        "_originalTag=\"Param5\"/>\r\n"
        "  </PatchParams>\r\n"
        "  <PatchTracks>\r\n"
        "    <TrackInfo origIndex=\"2\" nestLevel=\"1\" trackName=\"Bass\"/>\r\n"
        "  </PatchTracks>\r\n"
        "  <PatchComments>\r\n"
        "    <Comment id=\"comment-a\" X=\"500\" Y=\"600\" ParentComment=\"comment-a\""
        " _originalTag=\"Comment\"/>\r\n"
        "  </PatchComments>\r\n"
        "</Patch>\r\n";
    // After the full patch come one with empty sections, one with a single macro holding a base64
    // property and no other section, and one whose entity refers to itself twice, so that
    // expanding it without a bound would never end.
    return {
        bytesOf(full),
        bytesOf("<Patch originX=\"0\" "
                "originY=\"0\"><PatchMacros/><PatchParams/><PatchComments/></Patch>"),
        bytesOf("<Patch><PatchMacros><Macro1 _originalTag=\"Macro1\" base64:Data=\"3.abc\"/>"
                "</PatchMacros></Patch>"),
        bytesOf("<!DOCTYPE P [<!ENTITY a \"&a;&a;\">]><Patch originX=\"&a;\"/>"),
    };
}

// Iteration -1 means an unmutated seed text; numbers from 0 up count the mutated texts under the
// current random seed.
void fail(long iteration, const char* what)
{
    std::fprintf(stderr, "patch fuzz loop: iteration %ld: %s\n", iteration, what);
    std::abort();
}

// Counted over the plain seed texts and all random seeds together and never reset, which is why
// the summary says "so far".
std::size_t accepted = 0;

// Loads one text into a fresh graph with its own undo manager, then compares the whole tree as XML
// text against a copy taken before the load.
void loadOnce(long iteration, const Bytes& input)
{
    auto root = graph();
    juce::UndoManager undoManager;
    const auto before = root.toXmlString();
    const auto text = juce::String::fromUTF8(reinterpret_cast<const char*>(input.data()),
                                             static_cast<int>(input.size()));
    const auto result = applyPatch(root, text, 1234, -567, undoManager, "new-track");
    if (result.failed())
    {
        if (root.toXmlString() != before || undoManager.canUndo())
            fail(iteration, "a refused patch changed the graph");
        return;
    }
    ++accepted;
    // An accepted patch may record nothing to undo. The comparison at the end then still applies,
    // and demands that such a load changed nothing.
    if (undoManager.canUndo())
    {
        // The descriptions list every step that can be undone, so equality with a one-entry list
        // checks both the name and that there is exactly one step.
        if (undoManager.getUndoDescriptions() != juce::StringArray{"Import Patch"})
            fail(iteration, "the load is not one step \"Import Patch\"");
        undoManager.undo();
    }
    if (root.toXmlString() != before)
        fail(iteration, "undoing the load did not restore the graph");
}
} // namespace

int main(int argc, char** argv)
{
    // atol() gives 0 for text that is not a number; then only the plain seed texts are loaded.
    const long iterations = argc > 1 ? std::atol(argv[1]) : 200000;
    const auto pool = seeds();
    for (const auto& text : pool)
        loadOnce(-1, text);

    // A fresh mutator for each random seed keeps its run apart from the mutators of the seeds
    // before it.
    for (const auto seed : fuzzSeeds(argc > 2 ? argv[2] : nullptr, 20261214u))
    {
        announceSeed("patch fuzz loop", std::string(argv[0]) + " " + std::to_string(iterations),
                     seed);
        Mutator mutator(seed);
        // The base text goes round the pool: with four texts, iteration 5 starts from index 1. The
        // mutator also gets the whole pool.
        for (long i = 0; i < iterations; ++i)
            loadOnce(i, mutator.mutate(pool[static_cast<std::size_t>(i) % pool.size()], pool));
        std::printf("patch fuzz loop: %ld mutated patch texts (%zu loaded so far), seed %u, no "
                    "failure\n",
                    iterations, accepted, seed);
    }
    return 0;
}
