// The host transport as each audio block takes it into the engine.

#include "modulation/realtime/HostTransport.h"
#include "modulation/realtime/ModulationEngine.h"

#include <gtest/gtest.h>

namespace
{
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }
    // Empty until a test assigns it, so a fresh play head reports no position at all, which
    // differs from a PositionInfo with no fields set.
    juce::Optional<PositionInfo> position;
};

class HostTransport : public ::testing::Test
{
protected:
    HostTransport()
    {
        // Seeded with values the tests never send, so a field that still holds them was left
        // alone. Playing starts as true because a wrongly cleared flag would otherwise go
        // unnoticed.
        engine.bpm = 90.0;
        engine.ppqPosition = 7.5;
        engine.isPlaying = true;
    }

    void expectTransport(double bpm, double ppq, bool playing)
    {
        EXPECT_DOUBLE_EQ(engine.bpm, bpm);
        EXPECT_DOUBLE_EQ(engine.ppqPosition, ppq);
        EXPECT_EQ(engine.isPlaying.get(), playing);
    }

    ModulationEngine engine;
    FixedPlayHead playHead;
};
} // namespace

TEST_F(HostTransport, WithoutPlayHeadOrPositionOnlyTheSampleRateIsTaken)
{
    storeHostTransport(engine, 48000.0, nullptr);
    EXPECT_DOUBLE_EQ(engine.sampleRate, 48000.0);
    expectTransport(90.0, 7.5, true);

    // The play head exists but its position is empty; the new rate shows that this call still
    // stores it.
    storeHostTransport(engine, 96000.0, &playHead);
    EXPECT_DOUBLE_EQ(engine.sampleRate, 96000.0);
    expectTransport(90.0, 7.5, true);
}

TEST_F(HostTransport, APositionGivesWhatItCarries)
{
    // The calls below share one engine and build on each other: each expectation mixes what the
    // latest position carries with what earlier calls left, so their order matters.
    juce::AudioPlayHead::PositionInfo full;
    full.setBpm(140.0);
    full.setPpqPosition(12.25);
    full.setIsPlaying(true);
    playHead.position = full;
    storeHostTransport(engine, 44100.0, &playHead);
    expectTransport(140.0, 12.25, true);

    // Neither tempo nor position, nor the playing flag: stopped, the rest kept.
    playHead.position = juce::AudioPlayHead::PositionInfo{};
    storeHostTransport(engine, 44100.0, &playHead);
    expectTransport(140.0, 12.25, false);

    juce::AudioPlayHead::PositionInfo tempoOnly;
    tempoOnly.setBpm(60.0);
    playHead.position = tempoOnly;
    storeHostTransport(engine, 44100.0, &playHead);
    expectTransport(60.0, 12.25, false);

    // Moves back from 12.25 to 4.0, so a smaller position must be taken as it is, while 60 bpm
    // stays from the call before.
    juce::AudioPlayHead::PositionInfo looped; // playing, back at the loop start
    looped.setPpqPosition(4.0);
    looped.setIsPlaying(true);
    looped.setIsLooping(true);
    playHead.position = looped;
    storeHostTransport(engine, 44100.0, &playHead);
    expectTransport(60.0, 4.0, true);
}
