#pragma once

#include "modulation/graph/GraphTreeNames.h"
#include "modulation/ParamLinkManager.h"
#include "foundation/shared/Identifiers.h"

#include <functional>
#include <memory>

// Which nodes links start from and aim at, and which children of a source's
// tree are link entries.
namespace graph_roles
{
inline bool isLinkSource(const ModulationNode& node)
{
    return node.type == ModulationNodeType::macro || node.type == ModulationNodeType::modulator;
}

inline bool isLinkTarget(const ModulationNode& node)
{
    return node.type == ModulationNodeType::destination || node.type == ModulationNodeType::macro;
}

inline bool isLinkEntry(const juce::ValueTree& child)
{
    const auto type = child.getType();
    return type != IDs::UnAssigned && type != IDs::Props;
}
} // namespace graph_roles

// One run of ParamLinkManager::rebuild: brings the run-time graph up to date
// with the state tree from the manager's hand-over lists. Removed nodes lose
// their slot tracks, carriers, modulators, nodes and bindings; added ones
// gain them; links and property links are built anew, grouped by target;
// surviving nodes keep their evaluation state.
//
// Every id yields at most one ModulatorNode, node and binding: an id listed
// twice (a node added, removed and added again before the rebuild, two state
// restores in a row) or one that already has them gets no second one, and
// knobs are taken out before new ones are added, so that a knob removed and
// put back by undo keeps exactly one node.
class GraphRebuild
{
public:
    GraphRebuild(ParamLinkManager& manager, ModulationEngine& engine,
                 juce::OwnedArray<ParamLinkJSFX>& carriers,
                 juce::OwnedArray<ModulatorNode>& modulatorNodes,
                 const std::vector<ProjectTrackInfo>& projectScan);

    // The whole rebuild; false (and nothing changed) while an audio pass runs.
    bool run();

private:
    struct SavedEvaluation
    {
        juce::String id;
        double pendingBase = 0.0;
        double offset = 0.0;
        double lastBase = 0.0;
        double lastWritten = 0.0;
    };

    // GraphEvaluationState.cpp
    std::vector<SavedEvaluation> saveEvaluationState() const;
    void restoreEvaluationState(const std::vector<SavedEvaluation>& saved);

    // GraphRebuildRemovals.cpp
    void releaseRemovedKnobs();
    void releaseRemovedKnob(ModulationNode& node, const juce::ValueTree& knob);
    void deleteSlotTracks();
    void deleteRemovedNodes();
    void deleteRemovedNode(const juce::String& id);
    void removeKnobs();

    // GraphRebuildAdditions.cpp
    void addModulators(juce::StringArray& retry);
    void addMacros(juce::StringArray& retry);
    void keepForRetry(const juce::StringArray& retry);
    void relinkModulatorStates();
    void addKnobs();
    void takeBaseMovedWhileAway(ModulationNode& node, juce::ValueTree knob);
    ModulatorNode* findOrMakeModulatorNode(const juce::String& id);
    // The carrier attached to the node's tree; null when none could be, and
    // then the id is kept in `retry` when only its slot track was missing.
    ParamLinkJSFX* attachOrRetryLater(const juce::ValueTree& tree, const juce::String& id,
                                      juce::StringArray& retry);

    // GraphRebuildLinks.cpp
    void buildLinks();
    void assignLinkRanges();
    int findTarget(const juce::Identifier& entryType, int source, bool propertyTarget) const;
    // Calls visit(source, entry, target) for every link entry of every link
    // source, in node and child order; target is findTarget for the entry
    // (below 0: none).
    void forEachLinkEntry(bool propertyTargets,
                          const std::function<void(int source, const juce::ValueTree& entry,
                                                   int target)>& visit) const;

    // GraphRebuildPropertyLinks.cpp
    void buildPropertyLinks();
    void releaseDroppedPropertyLink(const PropertyLink& dropped);

    // Nodes and bindings stay at the same index.
    ModulationNode& appendNode(std::unique_ptr<ModulationNode> node,
                               const ModulationNodeBinding& binding);
    void removeNodeAt(int index);
    bool hasNodeFor(const juce::String& id) const;
    const juce::ValueTree& treeOf(int nodeIndex) const;

    ParamLinkManager& graph;
    ModulationEngine& engine;
    juce::OwnedArray<ParamLinkJSFX>& carriers;
    juce::OwnedArray<ModulatorNode>& modulatorNodes;
    const std::vector<ProjectTrackInfo>& projectScan;
};
