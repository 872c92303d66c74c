#include "modulation/ParamLinkManager.h"

#include "modulation/realtime/GraphHandshake.h"
#include "modulation/graph/rebuild/GraphRebuild.h"
#include "modulation/graph/GraphTreeNames.h"
#include "modulation/timerside/PropertyLinkRelease.h"
#include "foundation/shared/Identifiers.h"

#include <algorithm>
#include <utility>

ParamLinkManager::ParamLinkManager() = default;

// Members go in reverse order: nodes, bindings, links and link trees are
// deleted; REAPER, the carriers and the modulators are left alone.
ParamLinkManager::~ParamLinkManager() = default;

void ParamLinkManager::setTree(const juce::ValueTree& root)
{
    rootTree = root;
    macrosTree = root.getChildWithName(IDs::Macros);
    paramsTree = root.getChildWithName(IDs::Params);
    needsRebuild = true;
}

void ParamLinkManager::rebuild(ModulationEngine& engine, juce::OwnedArray<ParamLinkJSFX>& carriers,
                               juce::OwnedArray<ModulatorNode>& modulatorNodes,
                               const std::vector<ProjectTrackInfo>& projectScan)
{
    GraphRebuild(*this, engine, carriers, modulatorNodes, projectScan).run();
}

void ParamLinkManager::pushValueUpdate(const juce::String& id, double value, double modulated)
{
    valuePushes.push_back({id, value, modulated, {}});
}

void ParamLinkManager::pushLfoPropUpdate(const juce::String& nodeId, const juce::String& prop,
                                         double value)
{
    lfoPropPushes.push_back({nodeId, prop, value, {}, false});
}

void ParamLinkManager::clearGraph()
{
    // The property links belong to the replaced tree: released later, they
    // would take their offsets out of the restored modulators and trees.
    // The audio pass never reads them.
    propertyLinks.clear();
    if (tryBeginGraphChange())
    {
        clearGraphNow();
        endGraphChange();
        return;
    }
    switchNodes(false);
    forgetModulatorStates();
    clearPending = true;
}

void ParamLinkManager::clearGraphNow()
{
    // Both lists delete from the last entry to the first.
    bindings.clear();
    nodes.clear();
    clearPending = false;
}

void ParamLinkManager::finishPendingClear()
{
    if (clearPending)
        clearGraphNow();
}

void ParamLinkManager::forgetModulatorStates()
{
    for (auto* node : nodes)
        node->modulatorState = nullptr;
    for (auto& link : propertyLinks)
        link.targetState = nullptr;
}

void ParamLinkManager::forgetCarrier(const ParamLinkJSFX* carrier)
{
    for (auto* binding : bindings)
        if (binding->carrier == carrier)
            binding->carrier = nullptr;
}

void ParamLinkManager::applyPropertyLinksAgain(const juce::String& nodeId)
{
    for (auto& link : propertyLinks)
        if (GraphTreeNames::idOf(link.targetProps.getParent()) == nodeId)
            link.lastApplied = PropertyLink::applyAgain;
}

bool ParamLinkManager::handBase(const juce::String& id, double base)
{
    const int index = findBindingIndex(id);
    if (index < 0 || index >= nodes.size())
        return false;
    auto* node = nodes.getUnchecked(index);
    node->pendingBase = base;
    node->pendingBaseSet.raise();
    return true;
}

void ParamLinkManager::notePropertyLinksTakenAway(const juce::ValueTree& removed)
{
    for (auto& link : propertyLinks)
        if (link.heldWhenTakenAway == PropertyLink::applyAgain &&
            (link.linkEntry == removed || link.linkEntry.isAChildOf(removed)))
            link.heldWhenTakenAway = link.targetProps[link.prop];
    releaseStageOffsetsOfUnbuiltEntries(removed);
}

// An entry an undo or redo brought back and takes away again before the
// graph was built with it (several undos in a row) holds the offset its
// stage has in it, which no built link takes out: it goes out here, from
// the stage as it is now (the steps given back after this one hold values
// without it).
void ParamLinkManager::releaseStageOffsetsOfUnbuiltEntries(const juce::ValueTree& removed)
{
    const auto releaseEntry = [this](const juce::ValueTree& entry)
    {
        if (!entry.hasProperty(IDs::StageOffset))
            return;
        const juce::Identifier prop(entry[IDs::destProp].toString());
        if (entry[IDs::destProp].toString().isEmpty() || envelopeStageOf(prop) < 0)
            return;
        for (const auto& link : propertyLinks)
            if (link.linkEntry == entry)
                return;
        // A link entry is named after its target, a node of "Macros".
        const auto props = rootTree.getChildWithName(IDs::Macros)
                               .getChildWithName(entry.getType())
                               .getChildWithName(IDs::Props);
        if (!props.isValid())
            return;
        PropertyLink link;
        link.linkEntry = entry;
        link.targetProps = props;
        link.prop = prop;
        link.appliedOffset = entry[IDs::StageOffset];
        const auto before = props[prop];
        releasePropertyModulation(*this, link, nullptr);
        if (props[prop] != before)
            writeStageIntoCurve(props, envelopeStageOf(prop), prop);
    };
    releaseEntry(removed);
    for (const auto& child : removed)
        releaseStageOffsetsOfUnbuiltEntries(child);
}

void ParamLinkManager::stageOffsetBroughtBack(const juce::ValueTree& entry)
{
    for (auto& link : propertyLinks)
        if (link.linkEntry == entry && envelopeStageOf(link.prop) >= 0)
        {
            link.appliedOffset = entry.getProperty(IDs::StageOffset, 0.0);
            link.roundingHeld = 0.0;
            link.lastApplied = PropertyLink::applyAgain;
        }
}

void ParamLinkManager::noteLinkEntriesBroughtBack(const juce::ValueTree& added)
{
    linkEntriesBroughtBack.add(added);
}

void ParamLinkManager::noteStageGivenBack(const juce::ValueTree& props,
                                          const juce::Identifier& prop)
{
    if (!linkEntriesBroughtBack.isEmpty() && envelopeStageOf(prop) >= 0)
        stagesGivenBack.emplace_back(props, prop);
}

bool ParamLinkManager::stageHeldItsOffset(const PropertyLink& link) const
{
    const auto given = std::find(stagesGivenBack.begin(), stagesGivenBack.end(),
                                 std::make_pair(link.targetProps, link.prop));
    if (given == stagesGivenBack.end())
        return false;
    for (const auto& added : linkEntriesBroughtBack)
        if (link.linkEntry == added || link.linkEntry.isAChildOf(added))
            return true;
    return false;
}

void ParamLinkManager::forgetLinksBroughtBack()
{
    linkEntriesBroughtBack.clear();
    stagesGivenBack.clear();
}

namespace
{
// Gives the link entries back the offsets they held in a stage when undone;
// nothing when done or redone.
class StageOffsetsBack final : public juce::UndoableAction
{
public:
    StageOffsetsBack(ParamLinkManager& manager,
                     std::vector<std::pair<juce::ValueTree, double>> held)
        : graph(manager), offsets(std::move(held))
    {
    }

    bool perform() override { return true; }

    bool undo() override
    {
        for (auto& [entry, offset] : offsets)
        {
            entry.setProperty(IDs::StageOffset, offset, nullptr);
            graph.stageOffsetBroughtBack(entry);
        }
        return true;
    }

private:
    ParamLinkManager& graph;
    std::vector<std::pair<juce::ValueTree, double>> offsets;
};
} // namespace

void ParamLinkManager::keepStageOffsetsForUndo(const juce::ValueTree& props,
                                               const juce::Identifier& prop,
                                               juce::UndoManager& undoManager)
{
    if (envelopeStageOf(prop) < 0)
        return;
    std::vector<std::pair<juce::ValueTree, double>> held;
    for (const auto& link : propertyLinks)
        if (link.targetProps == props && link.prop == prop && link.appliedOffset != 0.0)
            held.emplace_back(link.linkEntry, link.appliedOffset);
    if (!held.empty())
        undoManager.perform(new StageOffsetsBack(*this, std::move(held)));
}

int ParamLinkManager::findBindingIndex(const juce::String& id) const
{
    for (int i = 0; i < bindings.size(); ++i)
        if (GraphTreeNames::idOf(bindings.getUnchecked(i)->tree) == id)
            return i;
    return -1;
}

void ParamLinkManager::switchNodes(bool on)
{
    for (auto* node : nodes)
        node->active = on;
}

bool ParamLinkManager::tryBeginGraphChange() noexcept
{
    return graph_handshake::tryEnter(rebuildInProgress, audioPassRunning);
}

void ParamLinkManager::endGraphChange() noexcept
{
    graph_handshake::leave(rebuildInProgress);
}

bool ParamLinkManager::tryBeginAudioPass() noexcept
{
    return graph_handshake::tryEnter(audioPassRunning, rebuildInProgress);
}

void ParamLinkManager::endAudioPass() noexcept
{
    graph_handshake::leave(audioPassRunning);
}

ParamLinkManager::AudioGraphPass::AudioGraphPass(ParamLinkManager& m) noexcept
    : manager(m), isIn(m.tryBeginAudioPass())
{
}

ParamLinkManager::AudioGraphPass::~AudioGraphPass()
{
    if (isIn)
        manager.endAudioPass();
}
