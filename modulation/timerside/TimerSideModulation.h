#pragma once

#include "modulation/ParamLinkManager.h"

// One run of the timer side's modulation pass (ParamLinkManager's
// applyModulation), on the main thread once per tick:
// - an undo point once a node's volume or pan writes have stopped;
// - each knob's and macro's base value kept in step between the tree, the
//   page and the audio pass, taken from whichever side changed it;
// - an unlinked macro's value moved between the tree and its carrier's
//   value slider as the automation mode of the carrier's track says;
// - the property links, which modulate LFO rates, morph and envelope stages.
// Tree changes (except envelope stages), page values and stage values leave
// through the manager's queues and take effect later in the same tick.
class TimerSideModulation
{
public:
    explicit TimerSideModulation(ParamLinkManager& manager);

    void run();

private:
    // ModulationUndoPoint.cpp
    static void settleUndoPoint(ModulationNode& node);

    // NodeBaseValues.cpp
    void followDestinationBase(ModulationNode& node, ModulationNodeBinding& binding);
    void followLinkedMacroBase(ModulationNode& node, ModulationNodeBinding& binding);

    // MacroCarrierSlider.cpp
    void followMacroCarrier(ModulationNode& node, ModulationNodeBinding& binding);
    void takeMacroValue(ModulationNodeBinding& binding, double value);
    void takeReaperMacroValue(ModulationNodeBinding& binding, double value);
    bool valueBroughtBack(ModulationNode& node, ModulationNodeBinding& binding);
    void readRule(ModulationNode& node, ModulationNodeBinding& binding);
    void touchRule(ModulationNode& node, ModulationNodeBinding& binding, bool touched,
                   bool learned);
    void latchRule(ModulationNode& node, ModulationNodeBinding& binding, bool touched,
                   bool learned);

    // PropertyLinkModulation.cpp
    void applyPropertyLinks();
    void applyPropertyLink(PropertyLink& link);
    void applySumOverTreeValue(PropertyLink& link, bool evenIfHeld);
    static void followModeChange(PropertyLink& link, ModulatorState& state);
    double sourceValueOf(int sourceIndex) const;
    double propertyBase(const PropertyLink& link, double others) const;
    void applyPropertyValue(PropertyLink& link, double value);

    // TimerSideModulation.cpp
    void queueTreeWrite(const juce::ValueTree& tree, const juce::Identifier& property,
                        double value);

    ParamLinkManager& graph;
    // Brought-back macro values whose slider was out of reach on this pass.
    juce::StringArray macroValuesOwed;
};
