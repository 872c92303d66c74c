#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class ModulationEngine;

// Takes one audio block's host transport into the engine. The sample rate is
// always stored. When the play head gives a position for the block, the
// tempo and the quarter-note position are stored when the position carries
// them, and the play state always (a position without the playing flag
// means stopped); without a play head or a position all three keep their
// values. Audio thread; no allocation, no lock.
void storeHostTransport(ModulationEngine& engine, double sampleRate, juce::AudioPlayHead* playHead);
