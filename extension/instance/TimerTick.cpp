// One turn of REAPER's timer for the instance of the current project: a fixed
// sequence of steps, each one call below.

#include "extension/instance/Extension.h"

#include "extension/capture/CaptureStep.h"
#include "extension/carriersync/CarrierSliderSync.h"
#include "extension/slots/LoadedStateCarriers.h"
#include "extension/tree/RemovedCarrierLanes.h"
#include "modulation/timerside/LfoPositions.h"
#include "extension/midilearn/MidiLearn.h"
#include "modulation/carriers/StaleCarrierPurge.h"
#include "extension/pagemessages/EnvelopeAnchorsMessage.h"
#include "pagechannel/host/PageRefresh.h"

#include "foundation/shared/ConsoleMessage.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"
#include "extension/instance/UnsavedProject.h"
#include "pagechannel/protocol/PageUpdateBatch.h"
#include "modulation/modulators/ModulatorLookup.h"

#include <set>
#include <utility>

namespace
{
constexpr uint32_t pingIntervalMs = 300000;

// 1. A ping when more than the interval has passed since the last one; the
// difference is unsigned, so a wrapping counter still pings at most once per
// interval.
void pingWhenDue(Extension& extension)
{
    const uint32_t now = extension.millisecondClock();
    if (now - extension.lastPingTime <= pingIntervalMs)
        return;
    extension.lastPingTime = now;
    extension.sendPing();
}

// 2. Only the instance of REAPER's current project works on.
bool ownsCurrentProject(const Extension& extension)
{
    return ReaperApi::EnumProjects && ReaperApi::EnumProjects(-1, nullptr, 0) == extension.project;
}

// 3. Steps the running self test, and ends it when it reports that it is done.
void stepSelfTests(Extension& extension)
{
    if (extension.testRunner != nullptr && !extension.testRunner->step())
        extension.testRunner.reset();
}

// 4. Drops the carriers whose track or effect has gone, saying so in
// REAPER's console.
void purgeStaleCarriers(Extension& extension)
{
    ::purgeStaleCarriers(extension.paramLinkManager, extension.carriers);
}

// 5. MIDI learn: controller, trigger note, envelope-stage and morph learning.
void learnMidi(Extension& extension)
{
    runMidiLearn(extension);
}

// 6. After a change of the project's change count or track count: rescan,
// slot-track order, one instance per project, slot-track names, MIDI routing.
// When this instance has to go, or may, the tick ends after this step.
void followProjectChanges(Extension& extension)
{
    extension.handleProjectChange();
}

// Mapping mode of the parameter capture: the macro that captured parameters
// are linked to, and whether the mode is on.
bool inMappingMode(const Extension& extension)
{
    return extension.parameterCapture.isMapping();
}

juce::String mappingMacroId(const Extension& extension)
{
    return extension.parameterCapture.mappingMacroId;
}

// The capture's state after a restore: mapping mode off, nothing pending.
void resetCapture(Extension& extension)
{
    extension.parameterCapture.resetAfterReload();
}

// The page's full refresh, with the reason the page is given.
void refreshPage(Extension& extension, const juce::String& reason)
{
    ::refreshPage(extension.pageUpdates.webView, reason);
}

// Every LFO and envelope runtime goes; the audio pass leaves them alone
// meanwhile, and the graph forgets their states first.
void tearDownModulators(Extension& extension)
{
    extension.paramLinkManager.forgetModulatorStates();
    extension.modulatorNodes.clear();
}

// 7. After a state restore, everything that hangs on the tree is bound anew:
// the modulators go, carriers that lost their effect go quietly, after a
// load those that are not the loaded state's go, and the graph is rebuilt
// from the new tree on this tick. A raise that comes while this runs is left
// for the next tick.
void reloadStateWhenRestored(Extension& extension)
{
    bool restored = true;
    if (!extension.stateReloaded.compare_exchange_strong(restored, false))
        return;
    const bool savedGuard = std::exchange(extension.listenerGuard, true);
    extension.paramsTree = extension.rootTree.getChildWithName(IDs::Params);
    extension.macrosTree = extension.rootTree.getChildWithName(IDs::Macros);
    extension.modulationEngine.skipLfoPass = true;
    tearDownModulators(extension);
    ::purgeStaleCarriers(extension.paramLinkManager, extension.carriers, StalePurgeNotice::quiet);
    if (extension.carriersToMatchLoadedState.exchange(false))
        removeCarriersTheLoadedStateLacks(extension);
    extension.paramLinkManager.setTree(extension.rootTree);
    resetCapture(extension);
    extension.modulationEngine.skipLfoPass = false;
    if (extension.pageUpdates.webView != nullptr)
        refreshPage(extension, "needReload");
    extension.listenerGuard = savedGuard;
}

// 8. The last touched parameter, or the mapping capture in mapping mode.
void captureLastTouched(Extension& extension)
{
    runParameterCapture(extension, [&extension] { refreshPage(extension, "paramCaptured"); });
}

// 9. The LFO and envelope positions for the page, outside mapping mode.
void publishPositions(Extension& extension)
{
    if (!inMappingMode(extension) && !extension.modulatorNodes.isEmpty())
        publishLfoPositions(extension.modulatorNodes, extension.macrosTree, extension.pageUpdates);
}

// 10. Slot tracks keep only the maker's effects.
void removeForeignSlotFx(Extension& extension)
{
    extension.removeForeignFxFromSlotTracks();
}

// 11. Carrier sliders and the model follow each other.
void syncCarrierSliders(Extension& extension)
{
    syncCarrierSlidersWithModel(extension);
}

// The link manager's timer-side update: rebuild when due, values and texts
// for the page, the timer-side modulation. Knobs it took out of the tree
// without undo (their track or effect went) leave the history's steps that
// set properties as they were: such a step holds its node, and one of a
// knob that went changes nothing. Steps that add, remove or move knobs or
// link entries name them by their places, which no longer hold (a redo of a
// knob's delete would delete the knob after it): a history holding one goes,
// and the console says so.
void runLinkManagerUpdate(Extension& extension)
{
    auto& manager = extension.paramLinkManager;
    manager.update(extension.pageUpdates, extension.modulationEngine, extension.carriers,
                   extension.modulatorNodes, extension.projectScan);
    const auto dropped = std::exchange(manager.droppedKnobs, {});
    if (dropped.isEmpty() || !manager.outsideEdits.holdsStepChangingChildren())
        return;
    extension.undoManager.clearUndoHistory();
    showConsoleMessage("The undo history is cleared: knobs went with their track or effect (" +
                       dropped.joinIntoString(", ") +
                       "), and its steps that add, remove or move nodes would no longer find "
                       "them");
}

// 12. The run-time modulation graph's timer-side update. True when a rebuild
// of the graph was due before it ran.
bool updateModulation(Extension& extension)
{
    auto& manager = extension.paramLinkManager;
    manager.mappingNodeId = inMappingMode(extension) ? mappingMacroId(extension) : juce::String();
    const bool rebuildWasDue = manager.needsRebuild;
    runLinkManagerUpdate(extension);
    return rebuildWasDue;
}

// 12b. Nodes that undo or redo brought back have their new carriers now:
// their automation lanes go back onto them.
void restoreRemovedLanes(Extension& extension, bool rebuildWasDue)
{
    if (rebuildWasDue && !extension.removedCarrierLanes.empty())
        restoreCarrierLanes(extension);
}

// 13. While the project has never been saved, the page hears so on the ticks
// on which a rebuild was due.
void noticeUnsavedProject(Extension& extension, bool rebuildWasDue)
{
    if (rebuildWasDue && extension.rootTree.hasProperty(IDs::Unsaved))
        evaluateInPage(extension.pageUpdates.webView,
                       "window.dispatchEvent(new CustomEvent('projectUnsaved'))");
}

// 14. A requested refresh (a knob went) sends the whole editor state once.
void sendRequestedRefresh(Extension& extension)
{
    if (std::exchange(extension.refreshRequested, false))
        extension.parseReact();
}

// 15. Envelope stages changed during the update reach their envelopes, and
// each changed envelope's points reach the page once, in id order. Each
// such envelope's curve is marked as a link's (every update here is one),
// for the page's echo of it. A stage a link that went gave back is the
// user's, as one an undo gives back: it reaches the carrier's slider
// whatever the track's automation mode (in touch mode, or in latch mode
// before it latched, the slider kept the offset it held when the mode was
// set, which a restore does not).
void applyEnvelopeStageUpdates(Extension& extension)
{
    std::set<juce::String> changed;
    for (const auto& update : extension.paramLinkManager.envStageUpdates)
        if (auto* node = firstModulatorNodeWithId(extension.modulatorNodes, update.nodeId))
        {
            node->setModulatedEnvelopeStage(update.stage, update.value);
            node->curveFromLink = true;
            changed.insert(update.nodeId);
            if (auto* carrier = findCarrier(extension.carriers, update.nodeId);
                update.released && carrier != nullptr && carrier->isEnv)
                carrier->stagesBroughtBack = true;
        }
    for (const auto& id : changed)
        if (auto* node = firstModulatorNodeWithId(extension.modulatorNodes, id))
            sendEnvAnchors(extension.pageUpdates, id, node->anchors);
}

// 16. Everything queued for the page during the tick, in one go.
void flushToPage(Extension& extension)
{
    extension.pageUpdates.flushPageUpdates();
}
} // namespace

void Extension::timerTick()
{
    if (removalPending)
        return; // this instance may be going: it does no more work
    pingWhenDue(*this);
    if (!ownsCurrentProject(*this))
        return;
    stepSelfTests(*this);
    purgeStaleCarriers(*this);
    learnMidi(*this);
    followProjectChanges(*this);
    if (removalPending)
        return;
    reloadStateWhenRestored(*this);
    captureLastTouched(*this);
    publishPositions(*this);
    removeForeignSlotFx(*this);
    syncCarrierSliders(*this);
    const bool rebuildWasDue = updateModulation(*this);
    restoreRemovedLanes(*this, rebuildWasDue);
    noticeUnsavedProject(*this, rebuildWasDue);
    sendRequestedRefresh(*this);
    applyEnvelopeStageUpdates(*this);
    flushToPage(*this);
}
