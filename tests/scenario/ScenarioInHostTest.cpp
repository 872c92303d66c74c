// A user's project end to end: the real plug-in in the VST3 host loads its
// state, REAPER's timer and the audio thread run for a few seconds with the
// transport playing, and the destinations move as their modulators say; the
// carriers sit on their slots' tracks; the saved state brings a fresh
// instance back to the same behaviour; deleting an instance leaves its
// carriers in the project and its hooks gone.

#include "ScenarioProject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace scenario
{
namespace
{
constexpr int warmUpTicks = 5;
constexpr double tolerance = 1e-3;

using Frames = std::vector<std::vector<double>>; // per tick, per knob

class ScenarioInHost : public ::testing::Test
{
protected:
    // Ticks from `ppq` with the transport playing; every knob's value after
    // each tick.
    Frames play(vst3host::PluginInstance& instance, double ppq, int ticks)
    {
        Frames frames;
        for (int t = 0; t < ticks; ++t)
        {
            ppq = project.tick(instance, true, ppq);
            std::vector<double> values;
            for (const auto& knob : project.knobs)
                values.push_back(project.valueOf(knob));
            frames.push_back(values);
        }
        return frames;
    }

    void standStill(vst3host::PluginInstance& instance, int ticks)
    {
        for (int t = 0; t < ticks; ++t)
            project.tick(instance, false, 0.0);
    }

    // Each source's carrier on its slot's track, exactly once, and nothing
    // else on the slot tracks or the synth tracks.
    void expectCarriersOnTheirSlots()
    {
        for (int slot = 0; slot < 3; ++slot)
        {
            const auto identities = project.effectIdentities(project.slotTrack(slot));
            std::size_t expected = 0;
            for (const auto& source : project.sources)
            {
                if (source.slot != slot)
                    continue;
                ++expected;
                const auto matches =
                    std::count_if(identities.begin(), identities.end(),
                                  [&](const std::string& identity)
                                  { return identity.find(source.id) != std::string::npos; });
                EXPECT_EQ(matches, 1) << source.type << " on slot " << slot + 1;
            }
            EXPECT_EQ(identities.size(), expected) << "slot " << slot + 1;
        }
        for (auto* synth : project.synthTracks)
            EXPECT_EQ(project.effectCount(synth), 1);
    }

    std::vector<std::size_t> knobsOf(int source) const
    {
        std::vector<std::size_t> indexes;
        for (std::size_t k = 0; k < project.knobs.size(); ++k)
            if (project.knobs[k].source == source)
                indexes.push_back(k);
        return indexes;
    }

    ScenarioProject project;
};

int distinctMoves(const Frames& frames, std::size_t knob)
{
    int moves = 0;
    for (std::size_t t = 1; t < frames.size(); ++t)
        moves += std::abs(frames[t][knob] - frames[t - 1][knob]) > tolerance ? 1 : 0;
    return moves;
}
} // namespace

TEST_F(ScenarioInHost, ModulatorsDriveTheirDestinationsAndTheStateCarriesOverToAFreshInstance)
{
    auto first = project.loadInstance();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->restoreState(project.projectState()));
    EXPECT_EQ(project.registeredHooks(), 4u);
    standStill(*first, warmUpTicks);
    expectCarriersOnTheirSlots();

    // Three seconds playing from the start.
    const Frames frames = play(*first, 0.0, 6 * ticksPerQuarter);

    // The synced ramp: between base and base plus depth, rising through each
    // quarter note and the same one quarter note later.
    for (const auto k : knobsOf(0))
    {
        const auto& knob = project.knobs[k];
        SCOPED_TRACE(knob.type);
        int falls = 0;
        for (std::size_t t = 0; t < frames.size(); ++t)
        {
            EXPECT_GE(frames[t][k], knob.base - tolerance);
            EXPECT_LE(frames[t][k], knob.base + knob.depth + tolerance);
            if (t > 0 && frames[t][k] < frames[t - 1][k] - tolerance)
                ++falls;
            if (t >= (std::size_t)ticksPerQuarter)
            {
                EXPECT_NEAR(frames[t][k], frames[t - ticksPerQuarter][k], 0.002) << "tick " << t;
            }
        }
        EXPECT_LE(falls, 6) << "one fall per cycle, at its end";
        EXPECT_GE(distinctMoves(frames, k), (int)frames.size() - 8);
    }
    // The free LFO moves volume, pan, the send and its filter parameters;
    // the envelope, started by the transport, moves the take effect.
    for (const int source : {1, 2})
        for (const auto k : knobsOf(source))
            EXPECT_GE(distinctMoves(frames, k), 5) << project.knobs[k].type;
    // The macros stand at half their depth above the base.
    for (int source = 3; source < 7; ++source)
        for (const auto k : knobsOf(source))
        {
            const auto& knob = project.knobs[k];
            for (const auto& frame : frames)
                EXPECT_NEAR(frame[k], knob.base + 0.5 * knob.depth, 0.005) << knob.type;
        }

    // What a project save stores, and the synced LFO's course from quarter
    // note 8 for reference.
    const auto saved = first->saveState();
    const Frames reference = play(*first, 8.0, ticksPerQuarter);

    // The instance goes: its hooks with it, its carriers stay.
    first.reset();
    EXPECT_EQ(project.registeredHooks(), 0u);
    expectCarriersOnTheirSlots();

    // A fresh instance from the saved state takes the carriers over and
    // plays the same course.
    auto second = project.loadInstance();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->restoreState(saved));
    standStill(*second, warmUpTicks);
    expectCarriersOnTheirSlots();
    const Frames again = play(*second, 8.0, ticksPerQuarter);
    for (int source : {0, 3, 4, 5, 6})
        for (const auto k : knobsOf(source))
            for (std::size_t t = 0; t < again.size(); ++t)
                EXPECT_NEAR(again[t][k], reference[t][k], 0.002)
                    << project.knobs[k].type << " tick " << t;
}
} // namespace scenario
