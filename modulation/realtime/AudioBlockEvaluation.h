#pragma once

class ModulationEngine;
class ParamLinkManager;

// The modulation engine's share of one audio block, after the transport is
// stored: every LFO and envelope advances by the block and samples its
// curve, then the run-time graph is evaluated and its destinations written,
// unless a graph rebuild is under way (the modulators still move then, but
// nothing is written). The whole block sits in one engine AudioPass, so no
// modulator state that the message thread removes meanwhile is freed before
// the block ends.
//
// Audio thread; never waits, allocates nothing, takes no lock of ours.
void evaluateAudioBlock(ModulationEngine& engine, ParamLinkManager& graph, int numSamples) noexcept;
