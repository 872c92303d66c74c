#pragma once

#include "modulation/graph/ModulationLink.h"
#include "modulation/graph/ModulationNode.h"
#include "modulation/graph/ModulationNodeBinding.h"
#include "modulation/graph/ModulationQueues.h"
#include "modulation/graph/PropertyLink.h"
#include "modulation/realtime/BlockLookups.h"
#include "modulation/undo/OutsideEdits.h"
#include "modulation/undo/StageLinkUndo.h"
#include "foundation/shared/TextHash.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class ModulationEngine;
class ModulatorNode;
class PageUpdateBatch;
class ParamLinkJSFX;
struct ProjectTrackInfo;

// The run-time modulation graph that the audio pass evaluates, built from the
// state tree: one ModulationNode per knob, macro, LFO and envelope (with its
// binding at the same index), one ModulationLink per link entry aiming at a
// knob or a macro, grouped by target, and one PropertyLink per entry aiming
// at a property of an LFO or envelope.
//
// Lives on the message thread. The tree listeners, the state restore and the
// page handlers report changes through the hand-over lists; rebuild() brings
// the graph up to date from them. The timer side reports to the page through
// the queues.
//
// The rebuild and the audio thread's graph pass never work on the node,
// link and binding arrays at the same time, and neither waits for the other:
// each raises its own flag (rebuildInProgress, audioPassRunning), then tests
// the other's, and backs off when the other is up. A rebuild that backs off
// stays due; an audio pass that backs off leaves the graph alone for its
// block.
class ParamLinkManager
{
public:
    ParamLinkManager();
    ~ParamLinkManager();
    ParamLinkManager(const ParamLinkManager&) = delete;
    ParamLinkManager& operator=(const ParamLinkManager&) = delete;

    // Binds the root and its "Macros" and "Params" children (invalid trees
    // when absent) and asks for a rebuild.
    void setTree(const juce::ValueTree& root);

    // Brings the graph up to date with the tree and the hand-over lists.
    // Does nothing, and stays due, while an audio pass runs.
    void rebuild(ModulationEngine& engine, juce::OwnedArray<ParamLinkJSFX>& carriers,
                 juce::OwnedArray<ModulatorNode>& modulatorNodes,
                 const std::vector<ProjectTrackInfo>& projectScan);

    // The timer tick's share: purges stale carriers, re-finds destinations
    // after a scan, rebuilds when due, runs the timer-side modulation and
    // hands values, display texts and modulation arcs to the page.
    void update(PageUpdateBatch& pageUpdates, ModulationEngine& engine,
                juce::OwnedArray<ParamLinkJSFX>& carriers,
                juce::OwnedArray<ModulatorNode>& modulatorNodes,
                const std::vector<ProjectTrackInfo>& projectScan);

    // The main thread's half of the modulation, once per tick inside update():
    // undo points, base values, macro carrier sliders and property links.
    void applyModulation();

    // Queue appenders for the timer side.
    void pushValueUpdate(const juce::String& id, double value, double modulated);
    void pushLfoPropUpdate(const juce::String& nodeId, const juce::String& prop, double value);

    // Empties nodes, bindings and property links (a state restore replaced
    // the tree, so nothing of the old links is released into the new one).
    // While an audio pass runs, the nodes are switched off and lose their
    // states at once, and the next rebuild empties their lists first.
    void clearGraph();

    // Drops every node's and property link's pointer to a ModulatorState.
    // Call before ModulatorNodes go outside a rebuild (the state reload's
    // teardown); the rebuild looks the states up again.
    void forgetModulatorStates();

    // Drops the bindings' pointers to a carrier about to be deleted outside
    // a rebuild (the stale-carrier purge).
    void forgetCarrier(const ParamLinkJSFX* carrier);

    // The property links onto the LFO or envelope `nodeId` put their
    // modulation in again at the next update, whether or not their source
    // moved: its modulator has just read its Props again (undo, redo, a
    // preset) and runs at the values stored there.
    void applyPropertyLinksAgain(const juce::String& nodeId);

    // Hands `base` to the audio pass of the node of the knob or macro `id`,
    // which writes it with the node's modulation into its target; false when
    // the graph has no node of that id.
    bool handBase(const juce::String& id, double base);

    // Index of the first binding whose tree has this "id", or -1.
    int findBindingIndex(const juce::String& id) const;

    // ---- The handshake ----

    // Message thread: raises rebuildInProgress unless an audio pass runs.
    // True when the graph may be changed; call endGraphChange() afterwards.
    bool tryBeginGraphChange() noexcept;
    void endGraphChange() noexcept;

    // Audio thread: raises audioPassRunning unless a rebuild is in progress.
    bool tryBeginAudioPass() noexcept;
    void endAudioPass() noexcept;

    // The audio pass's side of the handshake for one block. The pass may
    // read node, link and state pointers while entered(); it must sit inside
    // a ModulationEngine::AudioPass, which keeps removed states alive until
    // it ends.
    class AudioGraphPass
    {
    public:
        explicit AudioGraphPass(ParamLinkManager& manager) noexcept;
        ~AudioGraphPass();
        AudioGraphPass(const AudioGraphPass&) = delete;
        AudioGraphPass& operator=(const AudioGraphPass&) = delete;

        bool entered() const noexcept { return isIn; }

    private:
        ParamLinkManager& manager;
        bool isIn = false;
    };

    juce::ValueTree rootTree;
    juce::ValueTree macrosTree;
    juce::ValueTree paramsTree;
    bool needsRebuild = true;
    bool reResolve = false;
    juce::String mappingNodeId;
    juce::String lastMappingNodeId;
    juce::OwnedArray<ModulationNode> nodes;
    juce::StringArray addedParamIds;
    juce::StringArray removedParamIds;
    // Knobs that undo or redo brought back: their target is theirs by its
    // stored identity alone, so one whose target is gone addresses nothing
    // and goes at the next re-resolve, never onto what its indices now name.
    juce::StringArray knobsBroughtBack;
    // Knobs that undo or redo brought back and took away again before a
    // rebuild gave them a node (undos in a row within one tick): the next
    // rebuild writes the base each had as it went into its target, as the
    // audio pass does between undos a tick apart.
    juce::Array<juce::ValueTree> knobsGoneUnbound;
    // Knobs the last rebuild gave no node: their stored identity names
    // nothing here and their indices lead to something else than what they
    // stored. The rebuild's end takes them out of the tree (dropKnobs) and
    // says so in one console line; nothing is ever written to what stands
    // at their indices.
    juce::Array<juce::ValueTree> knobsLeftOut;
    // The track index each knob addressed by its indices alone held before
    // the slot tracks the plug-in inserted since the last restore moved it
    // down, by knob id: the console line of a knob left out names the index
    // the knob stored.
    std::unordered_map<juce::String, int, TextHash> knobTracksAsStored;
    // The plug-in inserted a track at `index`: the knobs of `params` follow
    // the tracks their indices named (followInsertedTrack), each keeping the
    // index it held before the first such move in knobTracksAsStored.
    void knobsFollowInsertedTrack(const juce::ValueTree& params, int index);
    // Knobs the graph took out of the tree without undo: the re-resolve's,
    // whose target is gone, and those a rebuild left out, whose stored
    // identity names nothing here and whose indices lead to something else
    // (a state from another project). Each as its text and the name of its
    // effect, for the console. Steps of the undo history that add, remove or
    // move children where knobs and link entries live name them by their
    // places, which no longer hold: its owner clears a history that holds
    // one, and empties this list.
    juce::StringArray droppedKnobs;
    // Raised while the graph takes such knobs (and, through the tree's
    // listener, their link entries) out: those changes are no step of the
    // undo history.
    bool droppingKnobs = false;
    // Takes the knobs out of "Params" without undo, listing them in
    // droppedKnobs.
    void dropKnobs(const juce::Array<juce::ValueTree>& knobs);
    // A slot's track was made anew (the one its nodes' carriers stood on
    // went): every macro, LFO and envelope of the slot goes from the graph
    // and comes back at the next rebuild as a new node does, with its
    // carrier on the new track made from the node's settings.
    void slotTrackMadeAnew(const juce::String& slotId);
    // The console line that names the knobs left out (each leaves
    // knobTracksAsStored).
    juce::String leftOutLine(const juce::Array<juce::ValueTree>& leftOut);
    // Raised when the rebuild wrote removed knobs' bases back into their
    // targets: in mapping mode the parameter capture takes a new snapshot,
    // so that the write is not taken for a touch. Its owner lowers it.
    bool releasedKnobs = false;
    // Unlinked macros whose value an undo or redo gave back, or the user
    // typed: the next pass hands the tree's value to their carrier's slider
    // whatever the track's automation mode, as the restored state has it (a
    // pass that finds the slider out of reach leaves the macro listed).
    juce::StringArray macroValuesBroughtBack;
    // What REAPER set in the tree without undo, kept across undo and redo.
    OutsideEdits outsideEdits;
    juce::StringArray addedMacroIds;
    juce::OwnedArray<ModulationLink> links;
    juce::OwnedArray<ModulationNodeBinding> bindings;
    juce::Array<juce::ValueTree> linkTrees; // one per link, at the link's index
    std::vector<PropertyLink> propertyLinks;
    // The links' offsets in envelope stages across undos and redos.
    StageLinkUndo stageLinks{
        {propertyLinks, rootTree, [this](const PropertyLink& link) { takeStageOffsetOut(link); }}};
    std::vector<EnvStageUpdate> envStageUpdates;
    std::vector<ValuePush> valuePushes;
    std::vector<LfoPropPush> lfoPropPushes;
    std::vector<TreeWrite> treeWrites;

    // What the page's arcs were last built from, one per drawn link, and the
    // arcs by target id: kept, and handed to the page as the same objects,
    // while no link's settings change.
    struct ArcSource
    {
        juce::String target, controlId, theme;
        double depth = 0.0;
        bool bipolar = false, reversed = false;
        bool operator==(const ArcSource&) const = default;
    };
    std::vector<ArcSource> arcSources, arcSourcesNow;
    std::vector<std::pair<juce::String, juce::var>> arcsByTarget;

    // The first binding of each node id, for the page's values, and the
    // bindings it was made from: made again when they change.
    std::vector<ModulationNodeBinding*> bindingsByIdSource;
    std::unordered_map<juce::String, ModulationNodeBinding*, TextHash> bindingsById;
    int textCheckTurn = 0; // whose display texts are formatted again this tick
    std::unordered_set<juce::String> pendingCarrierDeletions;
    std::vector<juce::String> pendingTrackDeletions;
    std::atomic<bool> rebuildInProgress{false};
    std::atomic<bool> audioPassRunning{false};

    // The graph pass's REAPER answers of its current block (audio thread only).
    BlockLookups blockLookups;

    // Rebuild only, with the graph held: empties the lists when clearGraph()
    // had to leave that to the rebuild.
    void finishPendingClear();

private:
    void clearGraphNow();
    void takeStageOffsetOut(const PropertyLink& link);
    void switchNodes(bool on);

    bool clearPending = false;
};
