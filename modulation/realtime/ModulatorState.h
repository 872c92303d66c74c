#pragma once

#include "modulation/realtime/CurveTable.h"
#include "modulation/realtime/HandOverFlag.h"
#include "modulation/realtime/RelaxedAtomic.h"

#include <juce_core/juce_core.h>

// What the audio thread knows of one LFO or envelope: one fixed-size record,
// allocated on the message thread and never resized, so the audio pass never
// allocates. Scalars shared between the threads are single relaxed atomics;
// the curve is handed over through its own double buffer. Each scalar has
// one writing thread; the carrier's note gate comes from the message thread
// through its own hand-over, and only the audio thread writes gateHeld.
struct ModulatorState
{
    static constexpr int idCapacity = 64;

    // Copies the id, cut to 63 bytes of UTF-8.
    explicit ModulatorState(const juce::String& nodeId);
    ModulatorState(const ModulatorState&) = delete;
    ModulatorState& operator=(const ModulatorState&) = delete;

    // Byte-wise comparison of the stored id with nodeId cut the same way, so
    // that an over-long id still finds its own state.
    bool hasId(const juce::String& nodeId) const;

    // Message thread: the carrier's note gate, held or released.
    void publishCarrierGate(bool held) noexcept
    {
        carrierGate = held;
        carrierGateSet.raise();
    }
    // Audio thread: a gate published since the last call becomes gateHeld.
    void takeCarrierGate() noexcept
    {
        if (carrierGateSet.take())
            gateHeld = carrierGate.get();
    }

    char id[idCapacity] = {};

    RelaxedAtomic<bool> active{true};
    RelaxedAtomic<bool> synced{true};
    RelaxedAtomic<double> rateHz{1.0};       // free-running cycles per second
    RelaxedAtomic<double> barsPerCycle{1.0}; // synced cycle length, bars of four quarters
    RelaxedAtomic<double> phase{0.0};        // where the curve is read, 0..1
    RelaxedAtomic<bool> isEnvelope{false};
    RelaxedAtomic<bool> triggerPlay{true};
    RelaxedAtomic<bool> triggerRetrig{false};
    RelaxedAtomic<bool> triggerGate{false};
    RelaxedAtomic<bool> gateHeld{false}; // audio thread only
    RelaxedAtomic<bool> carrierGate{false};
    HandOverFlag carrierGateSet;
    RelaxedAtomic<bool> prevGate{false};
    RelaxedAtomic<bool> envRunning{false};
    RelaxedAtomic<float> envPosition{0.0f}; // x units
    RelaxedAtomic<float> sustainX{0.55f};
    RelaxedAtomic<float> endX{1.0f};
    RelaxedAtomic<float> envDuration{2.5f}; // seconds per x unit; 0 or below counts as 2.5
    RelaxedAtomic<bool> holdAtSustain{false};
    RelaxedAtomic<bool> oneshot{false};
    RelaxedAtomic<bool> oneshotRunning{false};
    RelaxedAtomic<bool> wasPlaying{false};
    RelaxedAtomic<bool> oneshotPrimed{false};
    RelaxedAtomic<double> oneshotLastPosition{0.0};
    CurveTable curveTable; // the two tables, activeTable and tableReady
    RelaxedAtomic<double> output{0.0};
};
