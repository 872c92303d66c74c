#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

struct ModulatorState;

// One link entry from a macro, LFO or envelope to a property ("freeRate",
// "morphValue", an envelope stage) of an LFO or envelope. Message thread
// only: the timer side applies it.
struct PropertyLink
{
    static constexpr double applyAgain = -99999.0;

    int32_t sourceIndex = -1;
    juce::ValueTree linkEntry;
    juce::ValueTree targetProps; // the "Props" child of the target node
    juce::Identifier prop;
    double appliedOffset = 0.0; // the modulation currently in the property
    // The part of appliedOffset that is a sustain level's single-precision
    // rounding, not the link's own offset: the link that puts a value in
    // takes the rounding into its offset, so that the stage less all offsets
    // is still the user's value, while the value each link puts in is worked
    // out from the others' own offsets, so that it does not hang on the
    // order the links applied in.
    double roundingHeld = 0.0;
    double lastApplied = applyAgain;
    // What the property held when an undo or redo took the link's entry
    // away (applyAgain: it was not taken away so).
    double heldWhenTakenAway = applyAgain;
    // Built anew onto a stage that an undo or redo gave a value holding this
    // link's offset: the offset it puts in now is taken as the one in it.
    bool stageHoldsOffset = false;
    // A rate link modulates the speed its LFO follows: the division while
    // synced, the free rate otherwise. This is the one it was applied to.
    bool appliedSynced = false;
    ModulatorState* targetState = nullptr; // the target's running state, not owned
};
