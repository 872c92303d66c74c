// The REAPER undo point that volume and pan modulation leaves: one per
// destination, once its writes have stopped.

#include "TimerModulationFixture.h"

#include "modulation/realtime/ModulatorState.h"
#include "foundation/shared/Identifiers.h"

namespace
{
const std::string undoText = "Quorvel: modulation";
constexpr int trackVolume = 2;
constexpr int trackPan = 3;
} // namespace

class ModulationUndoPoint : public TimerModulation
{
protected:
    // An LFO linked to a knob on each of `params` of the synth track (a
    // volume or pan when "FX" is -1, a filter parameter otherwise).
    void modulate(std::initializer_list<std::pair<int, int>> fxAndParams)
    {
        lfo = addLfo(1);
        int number = 1;
        for (const auto& [fx, param] : fxAndParams)
            addEntry(lfo, addKnob(number++, fx, param, 0.25), 0.5);
        ASSERT_TRUE(rebuild());
        tick();
    }

    // A tick after a block in which the LFO stood at `output`.
    void tickAfterBlockAt(double output)
    {
        stateOf(lfo)->output = output;
        audioPass();
        tick();
    }

    juce::ValueTree lfo;
};

TEST_F(ModulationUndoPoint, OnePointOnceTheWritesStop)
{
    modulate({{-1, trackVolume}});
    for (const double output : {0.1, 0.4, 0.7, 0.2})
    {
        tickAfterBlockAt(output);
        EXPECT_EQ(undoPointsNamed(undoText), 0) << "still writing at " << output;
    }
    tickAfterBlockAt(0.2); // the total stands still: nothing written
    ASSERT_EQ(undoPointsNamed(undoText), 1);
    const auto last = sim.undoPoints().back();
    EXPECT_EQ(last.whichStates, 1);
    EXPECT_EQ(last.trackParam, -1);

    for (int i = 0; i < 3; ++i)
        tickAfterBlockAt(0.2);
    EXPECT_EQ(undoPointsNamed(undoText), 1);

    tickAfterBlockAt(0.9);
    tickAfterBlockAt(0.9);
    EXPECT_EQ(undoPointsNamed(undoText), 2) << "a second run of writes, a second point";
}

TEST_F(ModulationUndoPoint, EachDestinationThatStopsAddsItsOwnPoint)
{
    modulate({{-1, trackVolume}, {-1, trackPan}, {0, 0}});
    tickAfterBlockAt(0.3);
    tickAfterBlockAt(0.6);
    EXPECT_EQ(undoPointsNamed(undoText), 0);
    tickAfterBlockAt(0.6);
    EXPECT_EQ(undoPointsNamed(undoText), 2) << "volume and pan; the filter parameter adds none";
}
