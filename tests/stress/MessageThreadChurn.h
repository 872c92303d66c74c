#pragma once

// The message thread's side of the stress run: every round one change to the
// instance (modulators and knobs added, linked and removed, curves, morph
// snapshots and envelope stages edited, the state saved and restored), then a
// timer tick and a graph rebuild, as REAPER's timer would run them.

#include "support/ProcessorProject.h"

#include <chrono>
#include <functional>
#include <random>

struct ChurnCounts
{
    long rounds = 0;
    long rebuilds = 0;
    long restores = 0;
    long curveEdits = 0;
    long removals = 0;
};

class MessageThreadChurn
{
public:
    explicit MessageThreadChurn(ProcessorProject& processorProject) : project(processorProject) {}

    // Rounds for at least `duration`, and on until `enough` holds for the
    // counts so far (a loaded machine gets through less work in the same
    // time), but never past `limit`; then rebuilds until the graph is up to
    // date.
    ChurnCounts run(std::chrono::milliseconds duration, std::chrono::milliseconds limit,
                    const std::function<bool(const ChurnCounts&)>& enough);

private:
    void round(int number);
    void addLinkedModulator();
    void removeSource();
    void addOrRemoveKnob();
    void editCurve();
    void editMorphSnapshots();
    void editEnvelopeStage();
    void saveOrRestore(int number);

    juce::ValueTree pick(const juce::ValueTree& parent);
    ModulatorNode* pickModulatorNode();
    float unit() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(random); }

    ProcessorProject& project;
    std::mt19937 random{20};
    juce::MemoryBlock savedState;
    ChurnCounts counts;
};
