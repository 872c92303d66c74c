// Seeded sequences of page events against one instance; after every step a
// fresh instance restored from its saved state in a copy of the project
// must agree with it (see TruthWorld.h). The seed and length come from
// FERRULO_TRUTH_SEED and FERRULO_TRUTH_STEPS (FERRULO_TRUTH_VERBOSE=1 prints
// each event as it is played; FERRULO_TRUTH_REPLAY=<file> plays a printed
// sequence from the file instead); a failure prints the seed,
// the step and the shortest failing sequence found, which a test here can
// replay with truth::fromText.

#include "TruthWorld.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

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
truth::EventMix mix()
{
    truth::EventMix chosen;
    chosen.lfoSettings = fromEnvironment("FERRULO_TRUTH_LFO_SETTINGS", 1) != 0;
    return chosen;
}
} // namespace

TEST(OneTruth, SeededSequenceAgreesWithItsRestoreAfterEveryStep)
{
    if (const char* file = std::getenv("FERRULO_TRUTH_REPLAY"); file != nullptr && *file != 0)
    {
        const auto sequence = truth::fromText(juce::File(file).loadFileAsString());
        if (const auto failure = truth::replay(sequence))
        {
            const auto shrunk = truth::shrink(sequence, shrinkBudget());
            const auto shrunkFailure = truth::replay(shrunk);
            FAIL() << "step " << failure->step << ": the restore differs\n"
                   << failure->report << "shortest failing sequence (" << shrunk.size()
                   << " events):\n"
                   << truth::toText(shrunk) << "\nwhich shows\n"
                   << (shrunkFailure ? shrunkFailure->report : juce::String("nothing"));
        }
        return;
    }
    const auto seed = (unsigned)fromEnvironment("FERRULO_TRUTH_SEED", 61);
    const auto steps = fromEnvironment("FERRULO_TRUTH_STEPS", 300);
    const bool verbose = fromEnvironment("FERRULO_TRUTH_VERBOSE", 0) != 0;
    std::mt19937 random(seed);
    truth::Sequence played;
    auto world = std::make_unique<truth::TruthWorld>();
    for (long step = 0; step < steps; ++step)
    {
        played.push_back(world->draw(random, mix()));
        if (verbose)
            std::printf("%ld (%s) %s\n", step, world->census().toRawUTF8(),
                        truth::toText({played.back()}).toRawUTF8());
        world->play(played.back());
        if (const auto report = world->compareWithRestore(); report.isNotEmpty())
        {
            world.reset(); // one simulated REAPER at a time
            const auto shrunk = truth::shrink(played, shrinkBudget());
            const auto shrunkFailure = truth::replay(shrunk);
            FAIL() << "seed " << seed << ", step " << step << ": the restore differs\n"
                   << report << "shortest failing sequence (" << shrunk.size() << " events):\n"
                   << truth::toText(shrunk) << "\nwhich shows\n"
                   << (shrunkFailure ? shrunkFailure->report : juce::String("nothing"));
        }
    }
}
