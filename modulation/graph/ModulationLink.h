#pragma once

#include "modulation/realtime/RelaxedAtomic.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

// One link entry from a macro, LFO or envelope to a knob or a macro. The
// settings are copied from the entry when the link is built and again on
// every timer tick, while the audio pass may read them, so each is a single
// atomic.
struct ModulationLink
{
    ModulationLink(int32_t sourceIndex, int32_t targetIndex, const juce::ValueTree& entry);
    ModulationLink(const ModulationLink&) = delete;
    ModulationLink& operator=(const ModulationLink&) = delete;

    // "ModDepth" (0 when absent), "Skew" (0.5), "Direction", "Bipolar" and
    // "Bypass" (false). True when one of them changed.
    bool readSettings(const juce::ValueTree& entry);

    RelaxedAtomic<bool> enabled{true};
    const int32_t source; // index of the source node
    const int32_t target; // index of the target node
    RelaxedAtomic<float> depth{0.0f};
    RelaxedAtomic<float> skew{0.5f};
    RelaxedAtomic<bool> invert{false};
    RelaxedAtomic<bool> bipolar{false};
    RelaxedAtomic<bool> bypass{false};
};
