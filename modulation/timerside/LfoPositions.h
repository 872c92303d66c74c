#pragma once

// Where each LFO and envelope stands, for the page: once per timer tick, one
// object of node id -> position, and each node's current output written to
// its "lfoPosition" (without undo). Message thread; reads the audio side's
// states without a lock.

#include <juce_data_structures/juce_data_structures.h>

class ModulatorNode;
class PageUpdateBatch;

// The gain an envelope shows at a curve value: 0 at or below 0, 1 at or
// above 1, else the level interpolated through (0, -120 dB), (0.16, -30),
// (0.5, -12), (0.84, -3), (1, 0), and 0 for -120 dB or lower.
float envelopeDisplayGain(float tableValue);

// For every node in order: position and output from its state when that is
// active and its table ready (else position 0, and the output it had); the
// output goes to the node's displayOutput and to "lfoPosition" of its Props
// under `macrosTree`. The positions object goes to the batch, marked dirty.
void publishLfoPositions(const juce::OwnedArray<ModulatorNode>& nodes,
                         const juce::ValueTree& macrosTree, PageUpdateBatch& batch);
