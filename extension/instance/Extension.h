#pragma once

#include "extension/settings/ApplicationSettings.h"
#include "extension/instance/InstanceIdentity.h"
#include "extension/instance/InstanceParts.h"
#include "extension/instance/SteppedRun.h"
#include "extension/instance/SingleInstance.h"
#include "extension/capture/ParameterCapture.h"
#include "extension/tree/AnnouncedNodes.h"
#include "foundation/host/Launcher.h"
#include "foundation/host/ProjectScan.h"
#include "modulation/realtime/ModulationEngine.h"
#include "modulation/modulators/ModulatorNode.h"
#include "modulation/carriers/ParamLinkJSFX.h"
#include "modulation/ParamLinkManager.h"
#include "pagechannel/protocol/PageUpdateBatch.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class ReaProject;

// Per-instance controller: owns the state tree and everything that works on
// it. One per AudioPluginAudioProcessor. Message thread, except where a
// member says otherwise.
class Extension : public juce::ValueTree::Listener
{
public:
    Extension();
    ~Extension() override;

    // Tree listeners: keep the run-time objects and the page in step with
    // the state tree.
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged(juce::ValueTree& parent, int oldIndex, int newIndex) override;

    // Called once every REAPER function is bound: records the project this
    // instance belongs to, scans it and sends the first ping.
    void start();

    // Replaces projectScan with a new scan of REAPER's current project.
    void scanProject();

    // Sends the page the whole editor state document, and its edges once
    // more 100 ms later; without a page the document is built and dropped.
    // Changes nothing in the state tree.
    void parseReact();

    // Proxy service: the liveness ping and the update check each run on a
    // thread of their own and return at once. An update notice reaches the
    // page on the message thread, and never once this instance is gone.
    void sendPing();
    void checkForUpdate();

    // One turn of REAPER's timer while this instance's project is current.
    void timerTick();

    // Appends a new slot node to "Slots" through undoManager and returns its
    // id. Without a "Slots" node nothing is added; the id is returned anyway.
    juce::String createSlot();

    // Slot tracks (found by their "TrackGUID"). syncSlotTrackOrder puts the
    // host track first, pinned, with the slot tracks below it in slot order,
    // and rescans when they were out of place. ensureSlotTracks creates the
    // missing slot tracks below the host track, named and coloured, then
    // rescans and routes MIDI. ensureMidiRouting gives the host track all
    // MIDI input (unless it already takes MIDI) and one MIDI-only send to
    // each slot track that has none from it.
    void syncSlotTrackOrder();
    void ensureSlotTracks();
    void ensureMidiRouting();
    // Writes every macro's learned MIDI controller into its carrier (after
    // the page's undo and redo).
    void pushMidiLearnToJsfx();

    // Timer-tick steps. After a change of the project's state-change count or
    // track count: rescan, order the slot tracks, keep one instance of the
    // plug-in (the first in track order), name the slot tracks, route MIDI.
    // An FX of the plug-in that has to go and may be this instance's own is
    // not deleted during the tick: removalPending is raised, the step ends
    // there, and the FX is deleted on a later turn of the message loop.
    // On every tick: delete every effect but the maker's from the slot tracks.
    void handleProjectChange();
    void removeForeignFxFromSlotTracks();

    // This instance may be removed by the one-instance rule once the tick
    // that found it so is over; its ticks do nothing meanwhile. Lowered
    // again when it outlives the removal.
    bool removalPending = false;

    juce::UndoManager undoManager;
    bool restoreEditorSizePending = false;
    bool suppressNewTransactions = false;

    // MIDI-learn targets, set by page events and cleared by the timer tick.
    juce::String midiLearnMacroId;
    int32_t learnedMidiCc = -1;
    int32_t learnedMidiChannel = -1;
    juce::String noteLearnNodeId;
    juce::String noteLearnField;
    juce::String envCcLearnNodeId;
    int32_t envCcLearnStage = -1;
    juce::String morphCcLearnNodeId;

    int32_t lastTrackCount = 0;
    int32_t lastMidiEventTime = -1;
    // Sequence number of the MIDI event MIDI learn took last.
    int32_t lastMidiEventSequence = 0;

    juce::ValueTree rootTree;
    juce::ValueTree macrosTree;
    juce::ValueTree paramsTree;

    int32_t lastStateChangeCount = -1;
    // The REAPER project this instance belongs to, recorded when it starts.
    ReaProject* project = nullptr;
    // A state restore replaced the tree; the next tick re-binds everything.
    std::atomic<bool> stateReloaded{false};
    // Raised with it by a restore alone (not by a cleared canvas): that tick
    // also takes out the carriers that are not the loaded state's.
    std::atomic<bool> carriersToMatchLoadedState{false};

    // Asks the next tick for a state reload after a change of the slots:
    // it then also treats the project as changed (rescan, slot-track order).
    void requestStateReload()
    {
        stateReloaded.exchange(true);
        lastStateChangeCount = -1;
    }

    std::shared_ptr<ApplicationSettings> appSettings;
    juce::File presetsFolder;
    // The console has said that the patch library is larger than the page is
    // sent at once; lowered once a listing is within that again.
    bool patchLibraryPastReplyBoundSaid = false;
    // Opens addresses and folders with the system's handlers (tests put a
    // recording one in its place).
    std::unique_ptr<Launcher> launcher = makeSystemLauncher();

    ProjectScan projectScan;

    // The LFO and envelope runtime: the states the audio thread runs, and
    // one node per LFO or envelope (made and deleted by the graph rebuild).
    ModulationEngine modulationEngine;
    juce::OwnedArray<ModulatorNode> modulatorNodes;

    bool listenerGuard = false;
    bool refreshRequested = false;
    PageUpdateBatch pageUpdates;
    // Nodes the page was told of and has not placed yet, with their steps.
    AnnouncedNodes announcedNodes;

    // The carriers and the run-time modulation graph; the self-test runner
    // and the parameter capture follow here.
    CarrierList carriers;
    // The automation lanes of removed nodes' carriers, by node id, until
    // undo or redo brings a node back (RemovedCarrierLanes.h).
    std::map<juce::String, std::string> removedCarrierLanes;
    ParamLinkManager paramLinkManager;
    // The running self test, stepped by the timer tick; empty when none runs.
    std::unique_ptr<SteppedRun> testRunner;
    ParameterCapture parameterCapture;

    juce::String lastTouchedDescriptor;
    // The theme store and editor (InstanceParts); null without one.
    InstanceParts::ThemeEditorOwner themeEditor{nullptr, nullptr};
    juce::String instanceId;
    uint32_t lastPingTime = 0;
    // Which FX of the project is this instance (set up when it binds).
    InstanceIdentity instanceIdentity;
    // The millisecond counter the pings are timed by; tests may replace it.
    uint32_t (*millisecondClock)() = juce::Time::getMillisecondCounter;

private:
    void setRootDefaults();
    // This instance's identity first, then those of the project's others.
    std::vector<InstanceIdentity*> instancesOfProject();
    // Raises removalPending and deletes `condemned` on a later turn of the
    // message loop, outside any tick.
    void removeAfterTick(std::vector<InstanceFx> condemned);
    void sendGoodbye();

    JUCE_DECLARE_WEAK_REFERENCEABLE(Extension)
    JUCE_DECLARE_NON_COPYABLE(Extension)
};
