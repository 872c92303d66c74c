#pragma once

struct ModulatorState;

// The host transport as one audio block sees it.
struct BlockTransport
{
    bool playing = false;
    bool started = false; // playing now, not playing in the previous block
    double ppqPosition = 0.0;
    double sampleRate = 44100.0;
    int numSamples = 0;
};

// Moves one LFO or envelope on by one block: the carrier's published gate,
// gate edges, envelope position, one-shot and continuous LFO phase. Audio
// thread; no allocation, no lock.
void advanceModulator(ModulatorState& state, const BlockTransport& transport);

// Reads the state's curve at its phase into output; a curve that is not
// ready, or that could not be read consistently, keeps the previous output.
void sampleModulatorCurve(ModulatorState& state);
