// Runs every page event and native function through the registration table
// with mutated payloads, and pastes of mutated clipboard contents, on an
// instance in a simulated REAPER project: the page may send anything. A
// payload is a mutated JSON text read by the plug-in's JSON reader (a text
// that no longer reads is sent as a string). Every handler must take it
// without a crash or a sanitizer report and leave a state tree the plug-in
// can save and read back; the project is put back every so often, so that
// what the events add does not pile up. A failure repeats with its seed
// (see fuzzSeeds).
//
// Usage: ferrulo_page_event_fuzz_loop [iterations] [seed]

#include "ByteMutator.h"

#include "foundation/shared/NumberProperties.h"
#include "foundation/shared/NumberText.h"
#include "foundation/state/SafeJson.h"
#include "foundation/state/StateBlob.h"
#include "support/PageEventProject.h"
#include "support/RecordingLauncher.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace
{
long iterations = 20000;
const char* givenSeed = nullptr;
std::string program = "ferrulo_page_event_fuzz_loop";

Bytes bytesOf(const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    return {utf8, utf8 + text.getNumBytesAsUTF8()};
}

juce::String textOf(const Bytes& bytes)
{
    return juce::String::fromUTF8(reinterpret_cast<const char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
}

// Payload texts naming the project's nodes, with the keys the handlers read.
std::vector<Bytes> payloadSeeds()
{
    const juce::String everything = R"({"id": "macro-1", "nodeId": "lfo-1", "macroId": "macro-1",
 "parentId": "knob-1", "value": 0.5, "x": 400, "y": -200, "width": 400, "height": 300,
 "position": {"x": 100, "y": 100}, "containedNodeIds": ["knob-1", "macro-1", "comment-1"],
 "nodes": [{"id": "knob-1", "type": "knob", "x": 0, "y": 0, "width": 200, "height": 200,
            "parentId": "comment-1"}, {"id": "lfo-1", "type": "lfoDrawer", "x": 600, "y": 0}],
 "nodeIds": ["knob-1", "lfo-1", "macro-1"], "ids": ["knob-1", "lfo-1"], "leaderId": "knob-1",
 "leaderX": 10, "leaderY": 20, "gridDeltaX": 200, "gridDeltaY": -200, "slotIndex": 3,
 "isEnv": false, "rawText": "50 %", "nodeType": "knob", "label": "L \ud83c\udfb8",
 "color": "ff0000", "theme": "cyberpunk", "key": "smallGrid", "name": "P", "patchId": "p-1",
 "data": "<Patch originX=\"0\" originY=\"0\"><PatchMacros/></Patch>", "dropX": 10,
 "dropY": 10, "anchors": [{"x": 0, "y": 0.5, "tension": 0}], "prop": "rate", "rate": "1/4",
 "source": "macro-1", "target": "knob-1", "targetHandle": "rate", "direction": "left",
 "url": "https://example.com", "type": "macro", "collapsed": true, "slotId": "slot-1",
 "order": ["slot-1"], "visible": true, "depth": -0.5, "min": 0, "max": 1, "skew": 0.3,
 "enabled": true, "mode": "ENV", "cc": 7, "channel": 1, "note": 60, "zoom": 1.5,
 "themeJson": {"--accent": "#ff0000"}, "action": "select", "loadMode": "new-track"})";
    return {
        bytesOf(everything),
        bytesOf(R"({"macroId": "lfo-1", "value": 1e300, "x": -2147483648, "y": 2147483647,
 "width": -1, "height": 1e10, "nodes": [{"id": "comment-1", "type": "comment",
 "x": 2147483647, "y": -2147483648, "width": 2147483647, "height": 2147483647}]})"),
        bytesOf(R"([1, "knob-1", {"id": null}, [], -0.0, true])"),
        bytesOf(R"({"id": "", "nodeId": {}, "value": "NaN", "anchors": "x", "nodes": {"0": 1}})"),
        bytesOf(juce::String::repeatedString("[", 120) + juce::String::repeatedString("]", 120)),
    };
}

void fail(long iteration, const char* what)
{
    std::fprintf(stderr, "page event fuzz loop: iteration %ld: %s\n", iteration, what);
    std::abort();
}

class PageEventFuzzLoop : public PageEventProject
{
protected:
    PageEventFuzzLoop()
    {
        addSynthAndBus();
        addHostAndSlot();
        extension.launcher = std::make_unique<RecordingLauncher>();
        addKnob("knob-1", 0, 1);
        addNode("LFO1", "lfo-1", "LFO");
        auto comment = addNode(page.root.getChildWithName(IDs::Comments), "Comment", "comment-1");
        comment.setProperty(IDs::X, 1000, nullptr);
        undoManager.clearUndoHistory();
        initial = extension.rootTree.createCopy();
    }

    // The project as it was made, the page's records and the library files
    // gone.
    void putBack()
    {
        undoManager.clearUndoHistory();
        extension.rootTree.copyPropertiesAndChildrenFrom(initial, nullptr);
        page.scripts.clear();
        page.refreshes.clear();
        if (extension.presetsFolder != juce::File())
        {
            extension.presetsFolder.deleteRecursively();
            extension.presetsFolder.createDirectory();
        }
    }

    void sendOnce(const PageEventEntry& entry, const juce::var& payload)
    {
        if (entry.kind == PageEventKind::nativeFunction)
            page.receivePageEvent(entry, payload, [](juce::var) {});
        else
            page.receivePageEvent(entry, payload, nullptr);
    }

    // The tree still saves and reads back.
    void checkTree(long iteration)
    {
        if (extension.rootTree.getType() != IDs::Ferrulo)
            fail(iteration, "the root lost its type");
        if (iteration % 64 != 0)
            return;
        juce::MemoryBlock blob;
        state_blob::write(extension.rootTree, blob);
        if (!state_blob::read(blob.getData(), static_cast<int>(blob.getSize()), IDs::Ferrulo)
                 .isValid())
            fail(iteration, "the state tree no longer saves as a state that reads back");
    }

    // One round of mutated payloads and clipboards from `seed`.
    void playRound(unsigned seed, std::span<const PageEventEntry> table,
                   const std::vector<Bytes>& payloads, const std::vector<Bytes>& clipboards);

    juce::ValueTree initial;
};

TEST_F(PageEventFuzzLoop, MutatedPayloadsAndClipboards)
{
    const auto table = pageEventTable();
    const auto payloads = payloadSeeds();

    send("COPY_NODES",
         test_support::object({{"nodeIds", juce::Array<juce::var>{"knob-1", "lfo-1", "macro-1"}}}));
    ASSERT_TRUE(page.clipboardPatch.isNotEmpty());
    const std::vector<Bytes> clipboards{
        bytesOf(page.clipboardPatch),
        bytesOf("<Patch originX=\"2147483647\" originY=\"-2147483648\"><PatchComments>"
                "<Comment id=\"comment-a\" X=\"2147483647\" Y=\"1e300\" Width=\"-2147483648\"/>"
                "</PatchComments></Patch>"),
    };
    for (const auto seed : fuzzSeeds(givenSeed, 20261214u))
    {
        announceSeed("page event fuzz loop", program + " " + std::to_string(iterations), seed);
        playRound(seed, table, payloads, clipboards);
    }
}

// The framework adds up a text's exponent in 32 bits. Every event gets the
// payload seed with each number replaced by text whose exponent overflows
// them (and so do "val", "rawText" and a driven setting's name): the events
// run without a sanitizer report, and no number property of the tree is
// left as text the framework's conversions would read as another number.
TEST_F(PageEventFuzzLoop, TextsWithExponentsOfAnyLength)
{
    const auto seed = safe_json::parseValue(textOf(payloadSeeds()[0]));
    ASSERT_TRUE(seed.isObject());
    std::function<juce::var(const juce::var&, const juce::String&)> numbersAsText =
        [&numbersAsText](const juce::var& value, const juce::String& text) -> juce::var
    {
        if (auto* object = value.getDynamicObject())
        {
            auto* copy = new juce::DynamicObject();
            for (const auto& property : object->getProperties())
                copy->setProperty(property.name, numbersAsText(property.value, text));
            return copy;
        }
        if (const auto* array = value.getArray())
        {
            juce::Array<juce::var> copy;
            for (const auto& element : *array)
                copy.add(numbersAsText(element, text));
            return copy;
        }
        return value.isString() ? value : juce::var(text);
    };
    std::function<void(const juce::ValueTree&)> expectReadAlike =
        [&expectReadAlike](const juce::ValueTree& tree)
    {
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName(i);
            if (isNumberProperty(name) && tree[name].isString())
            {
                EXPECT_TRUE(number_text::frameworkReadsAlike(tree[name].toString()))
                    << tree.getType().toString() << "." << name.toString() << " = "
                    << tree[name].toString();
            }
        }
        for (const auto& child : tree)
            expectReadAlike(child);
    };

    // Each text with another of the settings an LFO keeps as a number.
    const std::pair<const char*, const char*> rounds[] = {{"1e99999999999", "freeRate"},
                                                          {"-2e4294967296", "gridX"},
                                                          {"1e-99999999999", "envDelay"},
                                                          {"0e99999999999", "tension"}};
    long sent = 0;
    for (const auto& [text, prop] : rounds)
        for (const auto& entry : pageEventTable())
        {
            SCOPED_TRACE(std::string(entry.name) + " " + text + " " + prop);
            if (sent % 256 == 0)
                putBack();
            auto payload = numbersAsText(seed, text);
            payload.getDynamicObject()->setProperty("val", text);
            payload.getDynamicObject()->setProperty("rawText", text);
            payload.getDynamicObject()->setProperty("prop", prop);
            sendOnce(entry, payload);
            checkTree(sent++ * 64);
            expectReadAlike(extension.rootTree);
        }
}

void PageEventFuzzLoop::playRound(unsigned seed, std::span<const PageEventEntry> table,
                                  const std::vector<Bytes>& payloads,
                                  const std::vector<Bytes>& clipboards)
{
    putBack();
    Mutator mutator(seed);
    std::mt19937 pick(seed);
    std::size_t read = 0;
    for (long i = 0; i < iterations; ++i)
    {
        if (i % 256 == 0)
            putBack();
        if (i % 16 == 15)
        {
            page.clipboardPatch = textOf(mutator.mutate(clipboards[pick() % 2], clipboards));
            sendOnce(*entryOf("PASTE_NODES"),
                     test_support::object({{"dropX", (int)(pick() % 2000)}, {"dropY", 0}}));
        }
        else
        {
            const auto& entry = table[pick() % table.size()];
            const auto text = textOf(mutator.mutate(payloads[pick() % payloads.size()], payloads));
            auto payload = safe_json::parseValue(text);
            if (payload.isVoid())
                payload = text;
            else
                ++read;
            sendOnce(entry, payload);
        }
        checkTree(i);
    }
    std::printf("page event fuzz loop: %ld mutated payloads and clipboards (%zu payloads read "
                "as JSON), seed %u, no failure\n",
                iterations, read, seed);
}
} // namespace

int main(int argc, char** argv)
{
    TemporaryHome home;
    if (home.path.empty())
        return 1;
    ::setenv("DISPLAY", "none", 1);
    ::unsetenv("FERRULO_PROXY_URL");
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
        iterations = std::atol(argv[1]);
    if (argc > 2)
        givenSeed = argv[2];
    program = argv[0];
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
