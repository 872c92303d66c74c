#include "modulation/ParamLinkManager.h"

#include "modulation/realtime/GraphHandshake.h"
#include "modulation/graph/rebuild/GraphRebuild.h"
#include "modulation/graph/GraphTreeNames.h"
#include "modulation/graph/KnobTarget.h"
#include "foundation/host/ReaperApi.h"
#include "modulation/timerside/PropertyLinkRelease.h"
#include "foundation/shared/ConsoleMessage.h"
#include "foundation/shared/Identifiers.h"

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
    GraphRebuild rebuilding(*this, engine, carriers, modulatorNodes, projectScan);
    if (!rebuilding.run())
        return;
    // Taken out once the graph is whole again: each removal reaches the tree
    // listener, which asks for another rebuild.
    const auto leftOut = std::exchange(knobsLeftOut, {});
    if (leftOut.isEmpty())
        return;
    showConsoleMessage(leftOutLine(leftOut));
    dropKnobs(leftOut);
}

// One line for the knobs left out, each named by the track index it stored.
// Those whose index now leads past the project's last track (the master
// track stands at the index after it) are not in the project; at the others
// something else stands.
juce::String ParamLinkManager::leftOutLine(const juce::Array<juce::ValueTree>& leftOut)
{
    const int trackCount = ReaperApi::CountTracks ? ReaperApi::CountTracks(nullptr) : -1;
    juce::StringArray elsewhere, notHere;
    for (const auto& knob : leftOut)
    {
        const int track = (int)knob[IDs::Track];
        int stored = track;
        if (const auto found = knobTracksAsStored.find(GraphTreeNames::idOf(knob));
            found != knobTracksAsStored.end())
        {
            stored = found->second;
            knobTracksAsStored.erase(found);
        }
        const bool pastLastTrack = trackCount >= 0 && (track < -1 || track > trackCount);
        (pastLastTrack ? notHere : elsewhere)
            .add("\"" + knob[IDs::Text].toString() + "\" on \"" + knob[IDs::Name].toString() +
                 "\" at track index " + juce::String(stored));
    }
    juce::StringArray reasons;
    if (!elsewhere.isEmpty())
        reasons.add("as something else stands where it was: " + elsewhere.joinIntoString(", "));
    if (!notHere.isEmpty())
        reasons.add("as the track is not in this project: " + notHere.joinIntoString(", "));
    return "Left out " + juce::String(leftOut.size()) + (leftOut.size() == 1 ? " knob" : " knobs") +
           " whose track or effect is not in this project, " + reasons.joinIntoString("; ");
}

void ParamLinkManager::slotTrackMadeAnew(const juce::String& slotId)
{
    for (const auto& node : macrosTree)
    {
        const auto id = GraphTreeNames::idOf(node);
        if (id.isEmpty() || node[IDs::selected_slot].toString() != slotId)
            continue;
        pendingCarrierDeletions.insert(id);
        addedMacroIds.addIfNotAlreadyThere(id);
        needsRebuild = true;
    }
}

void ParamLinkManager::knobsFollowInsertedTrack(const juce::ValueTree& params, int index)
{
    for (auto knob : params)
    {
        const int before = (int)knob[IDs::Track];
        followInsertedTrack(knob, index);
        if ((int)knob[IDs::Track] != before)
            knobTracksAsStored.try_emplace(GraphTreeNames::idOf(knob), before);
    }
}

void ParamLinkManager::dropKnobs(const juce::Array<juce::ValueTree>& knobs)
{
    const bool saved = std::exchange(droppingKnobs, true);
    for (const auto& knob : knobs)
    {
        droppedKnobs.add("\"" + knob[IDs::Text].toString() + "\" (" + knob[IDs::Name].toString() +
                         ")");
        paramsTree.removeChild(knob, nullptr);
    }
    droppingKnobs = saved;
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

// An entry no built link holds: its offset goes out of the stage, and the
// running envelope is handed the stage.
void ParamLinkManager::takeStageOffsetOut(const PropertyLink& link)
{
    releasePropertyModulation(*this, link, nullptr);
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
