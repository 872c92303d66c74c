/*
 * Runs one modulation pass: each active node settles its undo point and follows its base value by
 * type, then the property links are applied. queueTreeWrite leaves a tree change with the manager,
 * to be made later in the tick.
 */
#include "modulation/timerside/TimerSideModulation.h"

void ParamLinkManager::applyModulation()
{
    TimerSideModulation(*this).run();
}

TimerSideModulation::TimerSideModulation(ParamLinkManager& manager) : graph(manager) {}

void TimerSideModulation::run()
{
    // Node i pairs with binding i; a surplus in either list is skipped.
    const int count = juce::jmin(graph.nodes.size(), graph.bindings.size());
    for (int i = 0; i < count; ++i)
    {
        ModulationNode& node = *graph.nodes.getUnchecked(i);
        ModulationNodeBinding& binding = *graph.bindings.getUnchecked(i);
        if (!node.active)
            continue;

        settleUndoPoint(node);
        if (node.type == ModulationNodeType::destination)
            followDestinationBase(node, binding);
        else if (node.type == ModulationNodeType::macro && node.linkCount > 0)
            followLinkedMacroBase(node, binding);
        else if (node.type == ModulationNodeType::macro)
            followMacroCarrier(node, binding);
    }
    applyPropertyLinks();
    // Replaces the whole list, so only what this pass still owes carries over.
    graph.macroValuesBroughtBack = macroValuesOwed;
}

void TimerSideModulation::queueTreeWrite(const juce::ValueTree& tree,
                                         const juce::Identifier& property, double value)
{
    graph.treeWrites.push_back({tree, property, value});
}
