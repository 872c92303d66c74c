#pragma once

// A run-time graph over a state tree and a simulated REAPER project: the
// host track, one slot track and a "Synth" track with a filter whose
// parameters knobs can aim at. Nodes are added and removed the way the tree
// listeners report them, and rebuild() runs the graph rebuild over a fresh
// project scan.

#include "foundation/host/ProjectScan.h"
#include "modulation/realtime/ModulationEngine.h"
#include "modulation/modulators/ModulatorNode.h"
#include "modulation/carriers/ParamLinkJSFX.h"
#include "modulation/ParamLinkManager.h"
#include "platform/reaper/SimulatedReaper.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

class GraphFixture : public ::testing::Test
{
protected:
    GraphFixture();
    ~GraphFixture() override;

    // New "Macros" and "Params" children, listed for the next rebuild.
    juce::ValueTree addMacro(int number, double value = 0.0);
    juce::ValueTree addLfo(int number, bool envelope = false);
    juce::ValueTree addKnob(int number, int fx, int param, double base = 0.0);
    // A link entry under `source` aiming at `target` (type and all).
    juce::ValueTree addEntry(juce::ValueTree source, const juce::ValueTree& target,
                             double depth = 0.5);
    // Takes a node out of the tree and reports it as the listeners would.
    void removeNode(const juce::ValueTree& node);

    // Rebuilds over a fresh scan; true when the rebuild ran.
    bool rebuild();
    // One graph pass, as the audio thread runs it.
    void audioPass();

    // The node and binding of a tree, or null.
    ModulationNode* nodeOf(const juce::ValueTree& tree) const;
    ModulationNodeBinding* bindingOf(const juce::ValueTree& tree) const;
    int modulatorCount(const juce::String& id) const;
    int carrierCount(const juce::String& id) const;
    int fxCount(MediaTrack* track) const;
    static juce::String idOf(const juce::ValueTree& tree);

    TemporaryFolder resource;
    simreaper::SimulatedReaper sim{resource.path()};
    MediaTrack* hostTrack = nullptr;
    MediaTrack* slotTrack = nullptr;
    MediaTrack* synthTrack = nullptr;

    juce::ValueTree root;
    juce::ValueTree params;
    juce::ValueTree macros;
    juce::ValueTree slot;

    ModulationEngine engine;
    juce::OwnedArray<ModulatorNode> modulatorNodes;
    CarrierList carriers;
    ParamLinkManager graph;
};
