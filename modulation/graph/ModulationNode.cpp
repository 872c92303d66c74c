/*
 * Reads and writes a node's destination and presets a new node's values.
 */
#include "modulation/graph/ModulationNode.h"

double ModulationNode::read() const noexcept
{
    return destination.readNormalized(lastWritten);
}

void ModulationNode::write(double newValue) noexcept
{
    if (destination.writeNormalized(newValue))
        wroteVolPan.raise();
}

void initModulationNode(ModulationNode& node, const juce::ValueTree& tree, std::int32_t destKind,
                        std::int32_t type)
{
    node.type = type;
    initDestination(node.destination, tree, destKind, type);
    const double start = initialNodeValue(tree, type);
    // No hand-over flag is raised here, so a reader that waits for one does not take these
    // starting values as a change.
    node.pendingBase = start;
    node.externalValue = start;
    node.value = start;
    if (type != ModulationNodeType::destination)
        node.midiValue = start;
}
