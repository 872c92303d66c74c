/*
 * Runs one rebuild between tryBeginGraphChange and endGraphChange, with helpers that keep nodes
 * and bindings at matching indices. Evaluation state is saved before nodes go and restored by id
 * at the end. Links hold node indices, so they are built only after the removals and additions.
 */
#include "modulation/graph/rebuild/GraphRebuild.h"

#include "modulation/graph/GraphTreeNames.h"

GraphRebuild::GraphRebuild(ParamLinkManager& manager, ModulationEngine& e,
                           juce::OwnedArray<ParamLinkJSFX>& carrierList,
                           juce::OwnedArray<ModulatorNode>& modulators,
                           const std::vector<ProjectTrackInfo>& scan)
    : graph(manager), engine(e), carriers(carrierList), modulatorNodes(modulators),
      projectScan(scan)
{
}

bool GraphRebuild::run()
{
    if (!graph.tryBeginGraphChange())
        return false;

    graph.finishPendingClear();
    const auto saved = saveEvaluationState();
    for (auto* node : graph.nodes)
        node->active = false;

    releaseRemovedKnobs();
    deleteSlotTracks();
    deleteRemovedNodes();

    juce::StringArray retry;
    addModulators(retry);
    addMacros(retry);
    keepForRetry(retry);
    relinkModulatorStates();

    // Knobs go out first because addKnobs skips an id that still has a node, and then clears its
    // list.
    removeKnobs();
    addKnobs();

    // The order matters: assignLinkRanges counts the links just built, and restoreEvaluationState
    // uses those counts to tell modulated nodes from released ones.
    buildLinks();
    assignLinkRanges();
    buildPropertyLinks();
    restoreEvaluationState(saved);

    for (auto* node : graph.nodes)
        node->active = true;
    graph.endGraphChange();
    graph.needsRebuild = false;
    return true;
}

ModulationNode& GraphRebuild::appendNode(std::unique_ptr<ModulationNode> node,
                                         const ModulationNodeBinding& binding)
{
    auto* added = graph.nodes.add(node.release());
    auto* bound = graph.bindings.add(new ModulationNodeBinding(binding));
    bound->node = added;
    return *added;
}

void GraphRebuild::removeNodeAt(int index)
{
    // The binding goes before its node, so its unowned node pointer never dangles.
    graph.bindings.remove(index);
    graph.nodes.remove(index);
}

bool GraphRebuild::hasNodeFor(const juce::String& id) const
{
    return graph.findBindingIndex(id) >= 0;
}

const juce::ValueTree& GraphRebuild::treeOf(int nodeIndex) const
{
    return graph.bindings.getUnchecked(nodeIndex)->tree;
}

// The ids whose slot track was missing stay listed, once each, in their
// order; the rest are done with.
void GraphRebuild::keepForRetry(const juce::StringArray& retry)
{
    juce::StringArray kept;
    for (const auto& id : graph.addedMacroIds)
        if (retry.contains(id))
            kept.addIfNotAlreadyThere(id);
    graph.addedMacroIds = kept;
}
