// Seeded sequences of page events and REAPER's edits against one instance;
// after every step a fresh instance restored from its saved state in a copy
// of the project must agree with it, and an undo or redo must give back what
// the user had (see TruthWorld.h). The seed and length come from
// FERRULO_TRUTH_SEED and FERRULO_TRUTH_STEPS (FERRULO_TRUTH_VERBOSE=1 prints
// each event as it is played; FERRULO_TRUTH_REPLAY=<file> plays a printed
// sequence from the file instead; FERRULO_TRUTH_IN_VIEW=1 lets the page
// answer only for nodes in view, FERRULO_TRUTH_UNDO=0 leaves the undo model
// out, FERRULO_TRUTH_REAPER_EDITS=0 REAPER's edits,
// FERRULO_TRUTH_LEAVE_OUT=CLEAR_CANVAS,@REOPEN the events so named); a
// failure prints the seed, the step and the shortest failing sequence found
// (FERRULO_TRUTH_SHRINK replays, FERRULO_TRUTH_SHRINK_JOBS of them at once),
// which a test here can replay with truth::fromText.

#include "Shrinker.h"
#include "TruthSupport.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
long fromEnvironment(const char* name, long otherwise)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != 0 ? std::atol(text) : otherwise;
}

// How many replays shrinking a failing sequence may take
// (FERRULO_TRUTH_SHRINK, 400 unless given; 0 prints the sequence unshrunk).
int shrinkBudget()
{
    return (int)fromEnvironment("FERRULO_TRUTH_SHRINK", 400);
}

// The mix the run draws from: every kind of event, LFO setting gestures
// included unless FERRULO_TRUTH_LFO_SETTINGS=0.
// How many replays run at once while shrinking, each in a process of its
// own (FERRULO_TRUTH_SHRINK_JOBS, 2 unless given).
int shrinkJobs()
{
    return (int)fromEnvironment("FERRULO_TRUTH_SHRINK_JOBS", 2);
}

truth::EventMix mix()
{
    truth::EventMix chosen;
    chosen.lfoSettings = fromEnvironment("FERRULO_TRUTH_LFO_SETTINGS", 1) != 0;
    chosen.reaperEdits = fromEnvironment("FERRULO_TRUTH_REAPER_EDITS", 1) != 0;
    if (const char* names = std::getenv("FERRULO_TRUTH_LEAVE_OUT"))
        chosen.leftOut.addTokens(names, ",", "");
    return chosen;
}

truth::WorldOptions world()
{
    truth::WorldOptions chosen;
    chosen.echoOnlyInView = fromEnvironment("FERRULO_TRUTH_IN_VIEW", 0) != 0;
    chosen.undoModel = fromEnvironment("FERRULO_TRUTH_UNDO", 1) != 0;
    return chosen;
}

// Plays the sequence printed into `path` (relative to the working folder).
// A file that cannot be read or holds no events fails, naming the file: it
// would replay nothing and pass.
void replayFile(const juce::String& path)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    const auto events =
        file.existsAsFile() ? truth::fromText(file.loadFileAsString()) : truth::Sequence();
    if (events.empty())
    {
        ADD_FAILURE() << "FERRULO_TRUTH_REPLAY: " << file.getFullPathName()
                      << (file.existsAsFile() ? " holds no events" : " cannot be read");
        return;
    }
    // Tracks and effects named by index are named as the generator names
    // them, so that the shrinker keeps each REAPER step on its track.
    const auto sequence = truth::withTracksNamed(events, world());
    if (const auto failure = truth::replay(sequence, world()))
    {
        const auto began = juce::Time::getMillisecondCounter();
        const auto shrunk = truth::shrink(sequence, shrinkBudget(), world(), shrinkJobs(), failure);
        const auto seconds = (juce::Time::getMillisecondCounter() - began) / 1000;
        const auto shrunkFailure = truth::replay(shrunk, world());
        ADD_FAILURE() << "step " << failure->step
                      << ": the restore differs or an undo gave back something else\n"
                      << failure->report << "shortest failing sequence (" << shrunk.size()
                      << " events, shrunk in " << seconds << " s):\n"
                      << truth::toText(shrunk) << "\nwhich shows\n"
                      << (shrunkFailure ? shrunkFailure->report : juce::String("nothing"));
    }
}
} // namespace

TEST(OneTruth, SeededSequenceAgreesWithItsRestoreAfterEveryStep)
{
    if (const char* file = std::getenv("FERRULO_TRUTH_REPLAY"); file != nullptr && *file != 0)
    {
        replayFile(file);
        return;
    }
    const auto seed = (unsigned)fromEnvironment("FERRULO_TRUTH_SEED", 4);
    const auto steps = fromEnvironment("FERRULO_TRUTH_STEPS", 300);
    const bool verbose = fromEnvironment("FERRULO_TRUTH_VERBOSE", 0) != 0;
    std::mt19937 random(seed);
    truth::Sequence played;
    auto live = std::make_unique<truth::TruthWorld>(world());
    for (long step = 0; step < steps; ++step)
    {
        played.push_back(live->draw(random, mix()));
        if (verbose)
            std::printf("%ld (%s) %s\n", step, live->census().toRawUTF8(),
                        truth::toText({played.back()}).toRawUTF8());
        live->play(played.back());
        if (const auto report = live->compareWithRestore(); report.isNotEmpty())
        {
            live.reset(); // one simulated REAPER at a time
            const auto began = juce::Time::getMillisecondCounter();
            const auto shrunk = truth::shrink(played, shrinkBudget(), world(), shrinkJobs(),
                                              truth::Failure{(size_t)step, report});
            const auto seconds = (juce::Time::getMillisecondCounter() - began) / 1000;
            const auto shrunkFailure = truth::replay(shrunk, world());
            FAIL() << "seed " << seed << ", step " << step
                   << ": the restore differs or an undo gave back something else\n"
                   << report << "shortest failing sequence (" << shrunk.size()
                   << " events, shrunk in " << seconds << " s):\n"
                   << truth::toText(shrunk) << "\nwhich shows\n"
                   << (shrunkFailure ? shrunkFailure->report : juce::String("nothing"));
        }
    }
    if (live != nullptr)
        std::printf("%ld steps; undo and redo held to %d parts of snapshots\n", steps,
                    live->undoComparisons());
}

// A replay of a file that cannot be read (missing, a folder, a relative path
// from another working folder) or holds no events fails and names the file,
// as the working folder resolves it.
TEST(OneTruthReplay, AFileWithNoEventsToPlayFailsNamingIt)
{
    const TemporaryFolder temporary;
    const juce::File folder(temporary.path());
    const struct
    {
        const char* name;
        const char* text; // nullptr: no such file
        const char* says;
    } cases[] = {
        {"missing.json", nullptr, "cannot be read"},
        {"empty.json", "", "holds no events"},
        {"no-events.json", "[]", "holds no events"},
        {"cut-short.json", R"([{"name": "ADD_SLOT", "payload": {})", "holds no events"},
        {"an-object.json", R"({"name": "ADD_SLOT", "payload": {}})", "holds no events"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto file = folder.getChildFile(c.name);
        if (c.text != nullptr)
        {
            ASSERT_TRUE(file.replaceWithText(c.text));
        }
        const auto named = (file.getFullPathName() + " " + c.says).toStdString();
        EXPECT_NONFATAL_FAILURE(replayFile(file.getFullPathName()), named);
    }
    // Relative to the working folder, not to where the file happens to be.
    EXPECT_NONFATAL_FAILURE(replayFile("truth-replay-nowhere/missing.json"),
                            juce::File::getCurrentWorkingDirectory()
                                .getChildFile("truth-replay-nowhere/missing.json")
                                .getFullPathName()
                                .toStdString());
    EXPECT_NONFATAL_FAILURE(replayFile(folder.getFullPathName()), "cannot be read");
}

// The shrinker keeps a shorter sequence only where it fails as the one it
// shrinks: on the same kind of thing and the same word of its lines, whatever
// ids and values the replay gives them.
TEST(OneTruthShrink, AFailureIsMatchedByTheWordItsLinesPartAt)
{
    const auto pair =
        [](const char* labelA, const juce::String& a, const char* labelB, const juce::String& b)
    { return juce::String(labelA) + a + "\n" + labelB + b + "\n"; };
    const auto modulator = [&](const char* id, const char* a, const char* b)
    {
        return pair("live:  ", juce::String("modulator lfo-") + id + " synced=0 rateHz=" + a,
                    "fresh: ", juce::String("modulator lfo-") + id + " synced=0 rateHz=" + b);
    };
    // Rows of one failure each, in pairs: the same failure in another replay,
    // then another failure of the same kind.
    const std::vector<std::pair<juce::String, juce::String>> sameThenOther = {
        {modulator("0123456789abcdef0123456789abcdef", "0.27000", "0.15000"),
         modulator("fedcba9876543210fedcba9876543210", "1.00000", "0.50000")},
        {pair("then: ", "tree   Param1 Text=Pan id=control-0123456789abcdef0123456789abcdef",
              "now:  ", "tree   UnAssigned Text= id=control-0123456789abcdef0123456789abcdef"),
         pair("then: ", "tree   Param2 Text=Gain id=control-fedcba9876543210fedcba9876543210",
              "now:  ", "tree   UnAssigned Text= id=control-fedcba9876543210fedcba9876543210")},
        {pair("then: document ", "..., \"label\": \"Gain\", \"value\": 0", "now:  document ",
              "..., \"label\": \"\", \"value\": 0"),
         pair("then: document ", "..., \"label\": \"Pan\", \"value\": 1", "now:  document ",
              "..., \"label\": \"Pan 2\", \"value\": 1")},
    };
    const std::vector<juce::String> others = {
        pair("live:  ", "modulator lfo-0123456789abcdef0123456789abcdef synced=1 rateHz=0.27000",
             "fresh: ", "modulator lfo-0123456789abcdef0123456789abcdef synced=0 rateHz=0.27000"),
        pair("then: ", "tree   Param1 Text=Pan id=control-0123456789abcdef0123456789abcdef",
             "now:  ", "tree   Param1 Text=Gain id=control-0123456789abcdef0123456789abcdef"),
        pair("then: document ", "..., \"label\": \"Gain\", \"value\": 0", "now:  document ",
             "..., \"label\": \"Gain\", \"value\": 1"),
    };
    for (size_t i = 0; i < sameThenOther.size(); ++i)
    {
        const auto& [one, again] = sameThenOther[i];
        SCOPED_TRACE(one);
        EXPECT_EQ(truth::failureOf(one), truth::failureOf(again));
        EXPECT_NE(truth::failureOf(one), truth::failureOf(others[i]))
            << "the same kind of thing, another word";
    }
}

// Numbers are alike within a millionth, whatever their texts' last digits:
// values on either side of a rounding boundary go, a difference of 1e-5
// stops, and ids and GUIDs stay text however many digits they hold.
TEST(OneTruthCompare, NumbersAreAlikeWithinAMillionth)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool alike;
    };
    const std::vector<Case> cases = {
        {"binding base=0.215064999", "binding base=0.215065001", true},
        {"binding base=0.215065000", "binding base=0.215066000", true},
        {"binding base=0.21506", "binding base=0.21507", false},
        {"rateHz=13.555320000", "rateHz=13.555330000", false},
        {"\"x\": 1e-07, \"y\": 1", "\"x\": 0, \"y\": 1", true},
        {"\"x\": 2e-05", "\"x\": 0", false},
        {"D_PAN=-0.000000400", "D_PAN=0.000000000", true},
        {"track 11 \"T7\"", "track 12 \"T7\"", false},
        {"fx {0E00-12AB} 0.5", "fx {0E01-12AB} 0.5", false},
        {"id=lfo-1e05ab", "id=lfo-1e06ab", false},
        {"base=0.5", "base=0.5 ", false},
        {"synced=1 rateHz=1.0", "synced=0 rateHz=1.0", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(truth::sameWithin(c.a, c.b), c.alike);
        EXPECT_EQ(truth::differingLines(c.a, c.b, "live:  ", "fresh: ", 6).isEmpty(), c.alike);
    }
}
