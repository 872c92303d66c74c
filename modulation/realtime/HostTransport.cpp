/*
 * Stores the block's transport field by field, so it has to run before processModulators, which
 * reads those fields when it starts.
 */
#include "modulation/realtime/HostTransport.h"

#include "modulation/realtime/ModulationEngine.h"

void storeHostTransport(ModulationEngine& engine, double sampleRate, juce::AudioPlayHead* playHead)
{
    engine.sampleRate = sampleRate;
    if (playHead == nullptr)
        return;

    // Asked once, so that all fields come from one reading.
    const auto position = playHead->getPosition();
    if (!position.hasValue())
        return;
    if (const auto bpm = position->getBpm())
        engine.bpm = *bpm;
    if (const auto ppq = position->getPpqPosition())
        engine.ppqPosition = *ppq;
    engine.isPlaying = position->getIsPlaying();
}
