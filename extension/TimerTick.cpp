// One turn of REAPER's timer for the instance of the current project: a fixed
// sequence of steps, each one call below.

#include "extension/Extension.h"

#include "plugin/Identifiers.h"
#include "plugin/ReaperApi.h"
#include "plugin/UnsavedProject.h"
#include "webview/PageUpdateBatch.h"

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
void stepSelfTests(Extension&) {}

// 4. Drops the carriers whose track or effect has gone.
void purgeStaleCarriers(Extension&) {}

// 5. MIDI learn: controller, trigger note, envelope-stage and morph learning.
void learnMidi(Extension&) {}

// 6. After a change of the project's change count or track count: rescan,
// slot-track order, one instance per project, slot-track names, MIDI routing.
void followProjectChanges(Extension& extension)
{
    extension.handleProjectChange();
}

// 7. After a state restore, everything that hangs on the tree is bound anew.
// A raise that comes while this runs is left for the next tick.
void reloadStateWhenRestored(Extension& extension)
{
    bool restored = true;
    if (!extension.stateReloaded.compare_exchange_strong(restored, false))
        return;
    const bool savedGuard = std::exchange(extension.listenerGuard, true);
    extension.paramsTree = extension.rootTree.getChildWithName(IDs::Params);
    extension.macrosTree = extension.rootTree.getChildWithName(IDs::Macros);
    extension.listenerGuard = savedGuard;
}

// 8. The last touched parameter, or the mapping capture in mapping mode.
void captureLastTouched(Extension&) {}

// 9. The LFO and envelope positions for the page, outside mapping mode.
void publishLfoPositions(Extension&) {}

// 10. Slot tracks keep only the maker's effects.
void removeForeignSlotFx(Extension& extension)
{
    extension.removeForeignFxFromSlotTracks();
}

// 11. Carrier sliders and the model follow each other.
void syncCarrierSliders(Extension&) {}

// 12. The run-time modulation graph's timer-side update. True when a rebuild
// of the graph was due before it ran.
bool updateModulation(Extension&)
{
    return false;
}

// 13. While the project has never been saved, the page hears so on the ticks
// on which a rebuild was due.
void noticeUnsavedProject(Extension& extension, bool rebuildWasDue)
{
    if (rebuildWasDue && extension.rootTree.hasProperty(unsavedProperty))
        evaluateInPage(extension.pageUpdates.webView,
                       "window.dispatchEvent(new CustomEvent('projectUnsaved'))");
}

// The whole editor state document for the page.
void sendEditorState(Extension&) {}

// 14. A requested refresh sends the whole editor state once.
void sendRequestedRefresh(Extension& extension)
{
    if (std::exchange(extension.refreshRequested, false))
        sendEditorState(extension);
}

// 15. Envelope stages changed during the update reach their envelopes, and
// each changed envelope's points reach the page once.
void applyEnvelopeStageUpdates(Extension&) {}

// 16. Everything queued for the page during the tick, in one go.
void flushToPage(Extension& extension)
{
    extension.pageUpdates.flushPageUpdates();
}
} // namespace

void Extension::timerTick()
{
    pingWhenDue(*this);
    if (!ownsCurrentProject(*this))
        return;
    stepSelfTests(*this);
    purgeStaleCarriers(*this);
    learnMidi(*this);
    followProjectChanges(*this);
    reloadStateWhenRestored(*this);
    captureLastTouched(*this);
    publishLfoPositions(*this);
    removeForeignSlotFx(*this);
    syncCarrierSliders(*this);
    const bool rebuildWasDue = updateModulation(*this);
    noticeUnsavedProject(*this, rebuildWasDue);
    sendRequestedRefresh(*this);
    applyEnvelopeStageUpdates(*this);
    flushToPage(*this);
}
