// The self tests as the page starts them, stepped by the instance's timer in
// a simulated project with the host track and one slot track: the console
// transcript, the tick spacing, replacement of a running run, and a user's
// project left as it was.

#include "support/PageEventProject.h"

#include "extension/slots/SlotTree.h"
#include "modulation/realtime/AudioBlockEvaluation.h"
#include "foundation/host/GuidText.h"
#include "foundation/shared/Identifiers.h"
#include "handlers/selftest/JSFXSafetyTestRunner.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

namespace
{
uint32_t frozenClock()
{
    return 0;
}

// Node ids are random, and the tick guard checks the watched macros in the
// order of their ids. So: ids become "<kind>-#<n>" in order of their first
// appearance outside the tick guard's lines ("<kind>-?" for those that only
// the guard prints, in the 12-character form it uses), and each run of
// guard lines is sorted.
std::string withStableIds(const std::string& text)
{
    static const std::regex anyId(
        "(macro|lfo|knob|control)-[0-9a-f]{32}|(macro|lfo)-[0-9a-f]{6}(?= unchanged)");
    const auto lines = juce::StringArray::fromLines(juce::String(text));

    std::map<std::string, std::string> names; // by the id's first 12 characters
    std::map<std::string, int> perKind;
    for (const auto& line : lines)
    {
        if (line.contains("[L255]"))
            continue;
        const auto s = line.toStdString();
        for (auto it = std::sregex_iterator(s.begin(), s.end(), anyId);
             it != std::sregex_iterator(); ++it)
            if (auto& name = names[it->str().substr(0, 12)]; name.empty())
                name = (*it)[1].str() + "-#" + std::to_string(++perKind[(*it)[1].str()]);
    }

    std::vector<std::string> out;
    for (const auto& line : lines)
    {
        const auto s = line.toStdString();
        std::string renamed;
        size_t last = 0;
        for (auto it = std::sregex_iterator(s.begin(), s.end(), anyId);
             it != std::sregex_iterator(); ++it)
        {
            const auto kind = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
            const auto known = names.find(it->str().substr(0, 12));
            renamed += s.substr(last, static_cast<size_t>(it->position()) - last) +
                       (known != names.end() ? known->second : kind + "-?");
            last = static_cast<size_t>(it->position() + it->length());
        }
        out.push_back(renamed + s.substr(last));
    }
    for (size_t i = 0; i < out.size();)
    {
        size_t end = i;
        while (end < out.size() && out[end].find("[L255]") != std::string::npos)
            ++end;
        std::sort(out.begin() + static_cast<std::ptrdiff_t>(i),
                  out.begin() + static_cast<std::ptrdiff_t>(end));
        i = end > i ? end : i + 1;
    }
    std::string joined;
    for (const auto& line : out)
        joined += line + "\n";
    return joined;
}

std::string readGolden(const std::string& name)
{
    std::ifstream in(std::string(SELFTEST_GOLDEN_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

juce::var runPayload(const juce::var& tests, const juce::var& ticks = {}, bool liveUI = false)
{
    auto payload = test_support::object({{"selectedTests", tests}, {"liveUI", liveUI}});
    if (!ticks.isVoid())
        payload.getDynamicObject()->setProperty("ticksBetween", ticks);
    return payload;
}

juce::var ids(std::initializer_list<int> list)
{
    juce::Array<juce::var> out;
    for (int id : list)
        out.add(id);
    return out;
}
} // namespace

class SelfTestRun : public PageEventProject
{
protected:
    SelfTestRun()
    {
        addHostAndSlot();
        extension.millisecondClock = frozenClock;
        extension.paramLinkManager.setTree(extension.rootTree);
        extension.timerTick();
        consoleStart = sim.console().size();
    }

    // One turn of REAPER's timer, and an audio block after it, which writes
    // the modulated targets.
    void hostTick()
    {
        extension.timerTick();
        extension.modulationEngine.sampleRate = 48000.0;
        evaluateAudioBlock(extension.modulationEngine, extension.paramLinkManager, 512);
    }

    void run(const juce::var& payload) { send("RUN_JSFX_TESTS", payload); }

    // Ticks until the runner is gone; the number of ticks it took.
    int tickUntilDone(int limit = 2000)
    {
        int ticks = 0;
        while (extension.testRunner != nullptr && ticks < limit)
        {
            hostTick();
            ++ticks;
        }
        EXPECT_EQ(extension.testRunner, nullptr) << "the run did not end";
        return ticks;
    }

    std::string console() const { return sim.console().substr(consoleStart); }

    juce::StringArray lines() const
    {
        return juce::StringArray::fromLines(juce::String(console()).trimEnd());
    }

    int trackCount() const { return ReaperApi::CountTracks(nullptr); }

    size_t consoleStart = 0;
};

// Every test once, in a clean project: the transcript is the golden one, the
// EQ track the run put in is gone again, and nothing failed.
TEST_F(SelfTestRun, TheFullRunPrintsTheGoldenTranscriptAndLeavesTheProjectAsItWas)
{
    const int tracksBefore = trackCount();
    const auto treeBefore = extension.rootTree.createCopy();

    run(runPayload(ids({0, 1, 2, 3}), 1));
    tickUntilDone();

    const auto transcript = withStableIds(console());
    EXPECT_EQ(transcript, readGolden("full_run.txt")) << transcript;
    EXPECT_NE(transcript.find("Results: "), std::string::npos);
    EXPECT_EQ(transcript.find(">>>FAIL<<<"), std::string::npos);
    EXPECT_EQ(trackCount(), tracksBefore);
    EXPECT_EQ(extension.macrosTree.getNumChildren(),
              treeBefore.getChildWithName(IDs::Macros).getNumChildren());
    EXPECT_EQ(extension.paramsTree.getNumChildren(), 0);
    EXPECT_TRUE(extension.carriers.isEmpty());
    EXPECT_FALSE(extension.parameterCapture.isMapping());
    EXPECT_TRUE(page.refreshes.contains("test"));
}

// The pause between acting ticks: 1 or more as given, anything else 3. An
// empty run ends on its first acting tick.
TEST_F(SelfTestRun, TicksBetweenBelowOneOrMissingMeanThree)
{
    struct Case
    {
        juce::var ticks;
        int shown;
        int ticksToEnd;
    };
    const Case cases[] = {{0, 3, 4}, {-1, 3, 4}, {{}, 3, 4}, {"x", 3, 4}, {1, 1, 2}, {5, 5, 6}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ticks.toString());
        consoleStart = sim.console().size();
        run(runPayload(juce::Array<juce::var>(), c.ticks));
        EXPECT_EQ(tickUntilDone(), c.ticksToEnd);
        juce::StringArray expected;
        expected.add("[Quorvel] TEST [L51]: === JSFX Safety Tests (ticks: " +
                     juce::String(c.shown) + ", liveUI: off, tests: 0) ===");
        expected.add("[Quorvel] TEST [L73]: === Results: 0 passed, 0 failed ===");
        EXPECT_EQ(lines(), expected);
    }
}

TEST_F(SelfTestRun, AnUnknownTestIdIsReportedAndTheRunGoesOn)
{
    run(runPayload(ids({7, 9}), 1));
    EXPECT_EQ(tickUntilDone(), 6);
    EXPECT_EQ(lines(), juce::StringArray({
                           "[Quorvel] TEST [L51]: === JSFX Safety Tests (ticks: 1, liveUI: off, "
                           "tests: 2) ===",
                           "[Quorvel] TEST [L95]:   Unknown test ID: 7",
                           "[Quorvel] TEST [L95]:   Unknown test ID: 9",
                           "[Quorvel] TEST [L73]: === Results: 0 passed, 0 failed ===",
                       }));
}

// Without an editor nothing can be added through the page: the checks fail,
// the tests skip, and the EQ track put in for Test 3 goes again.
TEST_F(SelfTestRun, WithoutAPageHostTheChecksFailAndTheTestsSkip)
{
    const int tracksBefore = trackCount();
    run(runPayload(ids({0, 2}), 1));
    extension.pageUpdates.webView = nullptr;
    tickUntilDone();

    juce::StringArray expected{
        "[Quorvel] TEST [L51]: === JSFX Safety Tests (ticks: 1, liveUI: off, tests: 2) ==="};
    const juce::StringArray failedAdd{
        "[Quorvel] TEST [L602]:   >>>FAIL<<< Macro created in tree",
        "[Quorvel] TEST [L603]:   >>>FAIL<<< JSFX created for macro",
        "[Quorvel] TEST [L604]:   >>>FAIL<<< JSFX found by macro ID",
        "[Quorvel] TEST [L609]:   SKIP: JSFX not available",
    };
    for (int k = 2; k <= 4; ++k)
    {
        expected.addArray(failedAdd);
        expected.add("[Quorvel] TEST [L857]: --- Sub-run " + juce::String(k) + "/4 ---");
    }
    expected.addArray(failedAdd);
    expected.add("[Quorvel] TEST [L742]: Test 3: MAP macro to JS: 3-Band EQ param 0");
    expected.add("[Quorvel] TEST [L451]:   Injected JS: 3-Band EQ on new track 2");
    expected.addArray(failedAdd);
    expected.add("[Quorvel] TEST [L469]:   Removing injected test track 2");
    expected.add("[Quorvel] TEST [L73]: === Results: 0 passed, 15 failed ===");
    EXPECT_EQ(lines(), expected);
    EXPECT_EQ(trackCount(), tracksBefore);
    EXPECT_TRUE(extension.macrosTree.getNumChildren() == 0);
    EXPECT_TRUE(page.refreshes.isEmpty());
}

// A project the user has worked in: a macro and an LFO of their own, a free
// link, and a 3-Band EQ of theirs on track 2 with a knob on one of its
// parameters. The run uses that EQ and afterwards everything of the user's
// is as it was, down to the EQ's values.
class SelfTestInUserProject : public SelfTestRun
{
protected:
    SelfTestInUserProject()
    {
        userMacro = addNode("Macro1", "macro-" + juce::String::repeatedString("a", 32));
        userMacro.setProperty(IDs::Value, 0.3, nullptr);
        userLfo = addNode("LFO1", "lfo-" + juce::String::repeatedString("b", 32), "LFO");
        juce::ValueTree freeLink("UnAssigned");
        freeLink.setProperty("id", "control-" + juce::String::repeatedString("c", 32), nullptr);
        extension.macrosTree.appendChild(freeLink, nullptr);

        eqTrackOfUser = sim.addTrack("Drums");
        eqFxOfUser = ReaperApi::TrackFX_AddByName(eqTrackOfUser, "3-Band EQ", false, -1);
        for (int p = 0; p < 5; ++p)
            ReaperApi::TrackFX_SetParamNormalized(eqTrackOfUser, eqFxOfUser, p, 0.1 + 0.15 * p);
        juce::ValueTree knob("Param1");
        knob.setProperty("id", "knob-" + juce::String::repeatedString("d", 32), nullptr);
        knob.setProperty(IDs::Track, indexOf(eqTrackOfUser), nullptr);
        knob.setProperty(IDs::FX, eqFxOfUser, nullptr);
        knob.setProperty(IDs::Param, 4, nullptr);
        knob.setProperty(IDs::BaseValue, 0.7, nullptr);
        extension.paramsTree.appendChild(knob, nullptr);
        extension.scanProject();
        for (int i = 0; i < 3; ++i)
            hostTick(); // the user's nodes get their carriers
        consoleStart = sim.console().size();
    }

    std::vector<double> eqValues() const
    {
        std::vector<double> values;
        for (int p = 0; p < ReaperApi::TrackFX_GetNumParams(eqTrackOfUser, eqFxOfUser); ++p)
            values.push_back(ReaperApi::TrackFX_GetParamNormalized(eqTrackOfUser, eqFxOfUser, p));
        return values;
    }

    juce::ValueTree userMacro, userLfo;
    MediaTrack* eqTrackOfUser = nullptr;
    int eqFxOfUser = -1;
};

TEST_F(SelfTestInUserProject, TheUsersNodesTracksAndEqValuesAreUnchangedAfterARun)
{
    const auto macrosBefore = extension.macrosTree.createXml()->toString();
    const auto paramsBefore = extension.paramsTree.createXml()->toString();
    const auto valuesBefore = eqValues();
    const int tracksBefore = trackCount();
    const int eqTrackIndexBefore = indexOf(eqTrackOfUser);
    const int carriersBefore = extension.carriers.size();

    run(runPayload(ids({0, 1, 2, 3}), 1));
    tickUntilDone();

    const auto transcript = console();
    EXPECT_EQ(transcript.find("Injected"), std::string::npos) << "the user's EQ is used";
    EXPECT_EQ(transcript.find(">>>FAIL<<<"), std::string::npos) << transcript;
    EXPECT_EQ(transcript.find("Removing macro: macro-aaaa"), std::string::npos);
    EXPECT_EQ(transcript.find("control-cccc"), std::string::npos);
    EXPECT_EQ(transcript.find("knob-dddd"), std::string::npos);
    EXPECT_EQ(extension.macrosTree.createXml()->toString(), macrosBefore);
    EXPECT_EQ(extension.paramsTree.createXml()->toString(), paramsBefore);
    EXPECT_EQ(eqValues(), valuesBefore);
    EXPECT_EQ(trackCount(), tracksBefore);
    EXPECT_EQ(indexOf(eqTrackOfUser), eqTrackIndexBefore);
    EXPECT_EQ(extension.carriers.size(), carriersBefore);
}

// The run's edits are ordinary undo steps; after the run no undo brings
// back its knobs and links onto the EQ or its values. The history goes with
// the run's steps, the user's earlier ones too; what the user edits after
// the run undoes step by step again.
TEST_F(SelfTestInUserProject, AfterARunUndoTouchesNothingTheRunMade)
{
    undoManager.beginNewTransaction("User Edit");
    userMacro.setProperty(IDs::Value, 0.6, &undoManager);
    run(runPayload(ids({2, 3}), 1));
    tickUntilDone();
    const auto macrosAfter = extension.macrosTree.createXml()->toString();
    const auto paramsAfter = extension.paramsTree.createXml()->toString();
    const auto valuesAfter = eqValues();
    const int carriersAfter = extension.carriers.size();

    EXPECT_FALSE(undoManager.canUndo());
    send("REQUEST_UNDO", test_support::object({}));
    for (int i = 0; i < 3; ++i)
        hostTick();
    EXPECT_EQ(extension.macrosTree.createXml()->toString(), macrosAfter);
    EXPECT_EQ(extension.paramsTree.createXml()->toString(), paramsAfter);
    EXPECT_EQ(eqValues(), valuesAfter);
    EXPECT_EQ(extension.carriers.size(), carriersAfter);

    undoManager.beginNewTransaction("User Edit");
    userMacro.setProperty(IDs::Value, 0.8, &undoManager);
    send("REQUEST_UNDO", test_support::object({}));
    EXPECT_DOUBLE_EQ((double)userMacro[IDs::Value], 0.6);
    EXPECT_EQ(extension.paramsTree.createXml()->toString(), paramsAfter);
}

// A new run replaces one under way: the first ends without its results, and
// what it made, changed or put in goes the same way as at a run's end.
TEST_F(SelfTestInUserProject, ASecondRunReplacesTheFirstAndUndoesWhatItDid)
{
    const auto macrosBefore = extension.macrosTree.createXml()->toString();
    const auto paramsBefore = extension.paramsTree.createXml()->toString();
    const auto valuesBefore = eqValues();
    const int tracksBefore = trackCount();

    run(runPayload(ids({3}), 1));
    for (int i = 0; i < 2 * 9; ++i) // into the captures, mapping mode on
        hostTick();
    ASSERT_GT(extension.paramsTree.getNumChildren(), 1);
    ASSERT_TRUE(extension.parameterCapture.isMapping());
    ASSERT_NE(eqValues(), valuesBefore);

    consoleStart = sim.console().size();
    run(runPayload(juce::Array<juce::var>(), 1));
    EXPECT_FALSE(extension.parameterCapture.isMapping());
    EXPECT_EQ(extension.macrosTree.createXml()->toString(), macrosBefore);
    EXPECT_EQ(extension.paramsTree.createXml()->toString(), paramsBefore);
    EXPECT_FALSE(undoManager.canUndo()) << "the replaced run's steps are gone";
    tickUntilDone();
    EXPECT_EQ(eqValues(), valuesBefore);
    EXPECT_EQ(trackCount(), tracksBefore);
    EXPECT_EQ(lines(), juce::StringArray({
                           "[Quorvel] TEST [L51]: === JSFX Safety Tests (ticks: 1, liveUI: off, "
                           "tests: 0) ===",
                           "[Quorvel] TEST [L73]: === Results: 0 passed, 0 failed ===",
                       }));
}

// In a clean project the replaced run had put its EQ on a track of its own;
// that track goes too, as it does when the instance goes mid-run.
TEST_F(SelfTestRun, AnAbandonedRunRemovesTheTrackItPutIn)
{
    const int tracksBefore = trackCount();
    for (const bool byInstance : {false, true})
    {
        SCOPED_TRACE(byInstance ? "instance goes" : "replaced");
        run(runPayload(ids({2}), 1));
        for (int i = 0; i < 4; ++i)
            hostTick();
        ASSERT_EQ(trackCount(), tracksBefore + 1);
        if (byInstance)
            extension.testRunner.reset(); // as the Extension's destructor does
        else
            run(runPayload(juce::Array<juce::var>(), 1));
        EXPECT_EQ(trackCount(), tracksBefore);
        extension.testRunner.reset();
    }
}
