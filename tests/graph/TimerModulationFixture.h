#pragma once

// The timer side's modulation pass over a graph built by the real rebuild in
// the simulated project: ticks as the timer-side update runs them (queues
// emptied, the pass, the tree writes applied, the envelope stages handed to
// the running envelopes, with a rebuild first when one is due).

#include "GraphFixture.h"

#include <string>
#include <vector>

class TimerModulation : public GraphFixture
{
protected:
    void tick();

    // What this tick queued for one node.
    std::vector<ValuePush> pushesFor(const juce::ValueTree& node) const;
    std::vector<LfoPropPush> propPushesFor(const juce::ValueTree& node) const;
    int undoPointsNamed(const std::string& description) const;

    ModulatorNode* modulatorWithId(const juce::String& id) const;
    ModulatorNode* modulatorOf(const juce::ValueTree& node) const;
    ModulatorState* stateOf(const juce::ValueTree& node) const;

    // A macro's carrier value slider, read and written as REAPER's user or
    // automation would.
    double macroSlider(const juce::ValueTree& macro) const;
    void moveMacroSlider(const juce::ValueTree& macro, double value) const;
    // The slider moved and the audio pass reported it, as it does for a
    // macro's carrier whose slider changed.
    void sliderMovedAndReported(const juce::ValueTree& macro, double value) const;
};
