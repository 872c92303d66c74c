#pragma once

class ParamLinkManager;
struct ModulationLink;

// The audio thread's pass over the run-time modulation graph: every active
// node in index order, each destination and macro summing the contributions
// of its links onto its base and writing the clamped total into REAPER when
// it moved by more than 0.0001, reached or left either end of the range, or
// follows the user's edit of its links (the last one gone, a depth changed);
// outside changes of a base and a learned macro's MIDI input go back to the
// timer side through the nodes' value-and-flag pairs. Each destination is
// located once a block (its track and FX found and their GUIDs checked,
// REAPER asked once for what several destinations share) and its read,
// write and read-back reach what was found then.
//
// Call only while the audio side holds the graph (an entered
// ParamLinkManager::AudioGraphPass inside a ModulationEngine::AudioPass).
// No allocation, no lock of ours, no string work.
void evaluateGraph(ParamLinkManager& graph) noexcept;

// What one enabled link adds to its target, given its source's value: the
// value clamped to 0..1, raised to 2^((1 - 2 skew) * 2), less 0.5 when
// bipolar, times the depth, negated when inverted.
double linkContribution(const ModulationLink& link, double sourceValue) noexcept;
