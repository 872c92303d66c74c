#pragma once

#include "modulation/realtime/HandOverFlag.h"
#include "modulation/graph/ModulationDestination.h"
#include "modulation/realtime/RelaxedAtomic.h"

#include <juce_core/juce_core.h>

#include <cstdint>

struct ModulatorState;

// One node of the run-time modulation graph (its `type` is one of
// ModulationNodeType): a knob and the destination it stands for, a macro and
// its carrier's value slider, or an LFO or envelope and its running
// ModulatorState.
//
// Only the graph rebuild creates and deletes nodes. The audio pass and the
// timer side share the fields: what one thread may change while the other
// reads is a single atomic, numbers travel in value-and-flag pairs (store
// the value, then raise the flag; take the flag, then read the value), and
// the type and link range change only while the rebuild keeps the audio
// pass out of the graph.
struct ModulationNode
{
    static constexpr double notYet = -99999.0; // nothing written or seen yet

    ModulationNode() = default;
    ModulationNode(const ModulationNode&) = delete;
    ModulationNode& operator=(const ModulationNode&) = delete;

    // The destination's normalised value; lastWritten while the track or FX
    // behind the indices is not the stored one, -1 without a track.
    double read() const noexcept;
    // Writes the destination; a volume or pan write raises wroteVolPan.
    void write(double newValue) noexcept;
    // The same at a target the destination located before.
    double read(const DestinationTarget& target) const noexcept
    {
        return destination.readNormalized(target, lastWritten);
    }
    void write(const DestinationTarget& target, double newValue) noexcept
    {
        if (destination.writeNormalized(target, newValue))
            wroteVolPan.raise();
    }

    // The fields every audio pass touches for every node come first, so
    // that a link reaching its source finds the value on the line that
    // holds the node's type.
    RelaxedAtomic<bool> active{false}; // the audio pass skips inactive nodes
    std::int32_t type = 0;
    RelaxedAtomic<double> value{0.0}; // read by the links that start here
    // LFO or envelope: its running state, owned by the engine.
    RelaxedAtomic<ModulatorState*> modulatorState{nullptr};

    // Base value from the message thread, used once by the next audio pass.
    RelaxedAtomic<double> pendingBase{0.0};
    HandOverFlag pendingBaseSet;
    // A base value the audio pass saw changed from outside.
    RelaxedAtomic<double> externalValue{0.0};
    HandOverFlag externalValueSet;

    // What the node reads and writes: kind, indices and GUID guard.
    ModulationDestination destination;

    // Macro: its carrier's MIDI input as the audio pass read it last.
    RelaxedAtomic<double> midiValue{0.0};
    HandOverFlag midiValueSet;
    RelaxedAtomic<bool> midiLearned{false};

    RelaxedAtomic<double> offset{0.0}; // total minus base at the last evaluation
    std::int32_t firstLink = -1;       // the links aiming here are firstLink ..
    std::int32_t linkCount = 0;        //   firstLink + linkCount - 1
    RelaxedAtomic<double> total{0.0};
    RelaxedAtomic<double> lastWritten{notYet};
    RelaxedAtomic<double> lastBase{notYet};
    RelaxedAtomic<double> lastMidiValue{notYet};
    // Audio pass only: the node had links at its last evaluation (a node
    // whose last link went then writes its base however little it moved).
    bool hadLinks = false;
    // Audio pass only: the last write of the total did not reach the
    // destination (the track or effect behind its indices was not the
    // stored one, as while REAPER's tracks shift under an undo before the
    // rebuild finds them again). REAPER still holds what it held, and the
    // next block that reaches the destination writes the total however
    // little it differs from the last one written.
    bool writeMissed = false;
    // Raised by the timer side when a link onto the node had its settings
    // edited: the audio pass writes the total however little it moved.
    HandOverFlag linksEdited;

    // Raised by a volume or pan write; the timer side takes it.
    HandOverFlag wroteVolPan;
    bool undoPending = false; // message thread only
};

// Sets up a new node of `type` over its tree: the destination (kind destKind)
// and the starting values ("BaseValue" of a knob, "Value" of the others).
void initModulationNode(ModulationNode& node, const juce::ValueTree& tree, std::int32_t destKind,
                        std::int32_t type);
