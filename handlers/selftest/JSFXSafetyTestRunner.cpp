/*
 * Runs the selected tests as a state machine that the timer tick moves on through step(). An
 * acting tick first checks the watched macros and knobs against their expected values and then
 * dispatches the current test. Edits go through the page's own handlers, and the expectations are
 * updated next to them, so both must change together. Created node ids, EQ snapshots and the
 * inserted track's GUID record what the run has to clean up. finishRun, abandon and the destructor
 * draw on these records.
 */
#include "handlers/selftest/JSFXSafetyTestRunner.h"

#include "extension/instance/Extension.h"
#include "editing/graph/DeleteItems.h"
#include "editing/graph/GraphEditContext.h"
#include "foundation/host/GuidText.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/shared/Identifiers.h"
#include "handlers/events/EventFrame.h"
#include "handlers/events/ValueEditEvents.h"
#include "pagechannel/host/PageRefresh.h"
#include "handlers/host/WebView.h"

#include <cmath>

namespace
{
// Two numbers agree when they differ by less than this (NaN never does).
constexpr double nearTolerance = 0.005;

// Four decimals are finer than the tolerance, so two values that fail the comparison also look
// different in the log: 0.5 against 0.5051 prints as 0.5000 and 0.5051.
juce::String fixed4(double v)
{
    return juce::String(v, 4);
}
} // namespace

JSFXSafetyTestRunner::JSFXSafetyTestRunner(Extension& extension, int ticks, bool live,
                                           std::vector<int> tests)
    : owner(extension), ticksBetween(ticks >= 1 ? ticks : 3), liveUI(live),
      selectedTests(std::move(tests))
{
}

// Unlike abandon, this leaves nodes and undo history alone. After a finished or abandoned run the
// snapshots and the track GUID are already empty, so both calls find nothing to do.
JSFXSafetyTestRunner::~JSFXSafetyTestRunner()
{
    // What REAPER holds cannot be undone by the user: put it back even when
    // the run never reached its end.
    restoreEqValues();
    removeInjectedTrack(false);
}

void JSFXSafetyTestRunner::abandon()
{
    // Its links first (wherever they stand), then its macros and knobs.
    juce::StringArray ids;
    // Link ids come straight from the set, wherever their entries stand in the tree. Macros and
    // knobs are looked up in their groups instead, so ids whose nodes are already gone are not
    // sent.
    for (const auto& id : createdNodeIds)
        if (id.startsWith("control"))
            ids.add(id);
    if (auto group = macros(); group.isValid())
        for (int i = group.getNumChildren() - 1; i >= 0; --i)
            if (const auto id = group.getChild(i)["id"].toString();
                createdNodeIds.count(id) != 0 && !id.startsWith("control"))
                ids.add(id);
    if (auto group = params(); group.isValid())
        for (int i = group.getNumChildren() - 1; i >= 0; --i)
            if (const auto id = group.getChild(i)["id"].toString(); createdNodeIds.count(id) != 0)
                ids.add(id);
    // A mapping still in progress for one of the run's macros has to end before that macro is
    // deleted, or the capture would go on naming a node that is gone. A mapping the user started
    // on another macro is left alone.
    if (owner.parameterCapture.mappingMacroId.isNotEmpty() &&
        createdNodeIds.count(owner.parameterCapture.mappingMacroId) != 0)
        stopMappingDirectly();
    if (!ids.isEmpty())
        deleteNodesById(ids);
    createdNodeIds.clear();
    running = false;
    restoreEqValues();
    removeInjectedTrack(false);
    // Comes last because the deletions above are undo steps too.
    forgetRunSteps();
}

void JSFXSafetyTestRunner::forgetRunSteps()
{
    owner.undoManager.clearUndoHistory();
}

// Without a bound console function the line is dropped, but the verdicts still count, because the
// assertions raise their counters before they log.
void JSFXSafetyTestRunner::logTest(int number, const juce::String& message)
{
    if (!ReaperApi::bound(ReaperApi::ShowConsoleMsg))
        return;
    const auto line = "[Quorvel] TEST [L" + juce::String(number) + "]: " + message + "\n";
    ReaperApi::ShowConsoleMsg(line.toRawUTF8());
}

void JSFXSafetyTestRunner::expectTrue(int number, const juce::String& what, bool flag)
{
    if (flag)
    {
        ++passedCount;
        logTest(number, "  PASS: " + what);
        return;
    }
    ++failedCount;
    logTest(number, "  >>>FAIL<<< " + what);
}

void JSFXSafetyTestRunner::expectEqualInt(int number, const juce::String& what, int got,
                                          int expected)
{
    if (got == expected)
    {
        ++passedCount;
        logTest(number, "  PASS: " + what);
        return;
    }
    ++failedCount;
    logTest(number, "  >>>FAIL<<< " + what + " (expected " + juce::String(expected) + ", got " +
                        juce::String(got) + ")");
}

void JSFXSafetyTestRunner::expectNear(int number, const juce::String& what, double got,
                                      double expected)
{
    if (std::abs(got - expected) < nearTolerance)
    {
        ++passedCount;
        logTest(number, "  PASS: " + what);
        return;
    }
    ++failedCount;
    logTest(number, "  >>>FAIL<<< " + what + " (expected " + fixed4(expected) + ", got " +
                        fixed4(got) + ")");
}

bool JSFXSafetyTestRunner::step()
{
    if (!running)
        return false;
    // With ticksBetween at 3, three calls only count and the fourth acts and starts the count
    // again.
    if (tickCounter < ticksBetween)
    {
        ++tickCounter;
        return true;
    }
    tickCounter = 0;

    // The end takes an acting tick of its own: the last test moves testIndex past the list, and
    // the next acting tick closes the run.
    if (testIndex >= static_cast<int>(selectedTests.size()))
    {
        finishRun();
        return false;
    }

    // The guards run before the next sub-step, so they see what the ticks in between have written.
    // After dispatch they would compare new expectations with targets that no tick has updated
    // yet.
    tickGuards();
    dispatch(selectedTests[static_cast<size_t>(testIndex)]);

    if (liveUI)
    {
        // Pending single updates are flushed first, so the whole document follows them.
        owner.pageUpdates.flushPageUpdates();
        owner.parseReact();
    }
    return true;
}

void JSFXSafetyTestRunner::finishRun()
{
    restoreEqValues();
    removeInjectedTrack(true);
    trackInjected = false;
    // Removing a track shifts the indices of those behind it, so the remembered positions no
    // longer hold.
    eqTrack = eqFx = -1;
    logTest(73, "=== Results: " + juce::String(passedCount) + " passed, " +
                    juce::String(failedCount) + " failed ===");
    running = false;
    // The history goes after the clean-up, and the page is refreshed last so that it shows the
    // final state.
    forgetRunSteps();
    refreshPage(owner.pageUpdates.webView, "test");
}

void JSFXSafetyTestRunner::tickGuards()
{
    for (const auto& [id, expected] : watchedMacros)
    {
        // Stays at -1 when the macro has no carrier, the carrier's FX is not found or the function
        // is not bound, so the guard reports a failure instead of skipping the macro.
        double got = -1.0;
        if (auto* carrier = findCarrier(owner.carriers, id))
            if (const auto where = carrier->resolve();
                where.found && ReaperApi::bound(ReaperApi::TrackFX_GetParamNormalized))
                got = ReaperApi::TrackFX_GetParamNormalized(where.track, where.fxIndex, 0);
        expectNear(255, "Macro " + id.substring(0, 12) + " unchanged (tick guard)", got, expected);
    }
    // Checks may not change the map, but copy the keys all the same.
    std::vector<juce::String> keys;
    for (const auto& entry : watchedKnobs)
        keys.push_back(entry.first);
    for (const auto& key : keys)
        checkWatchedParam(key, "tick guard");
}

// Resets the sub-step only; stepPhase, valueIndex and the other progress fields keep their values.
void JSFXSafetyTestRunner::nextTest()
{
    ++testIndex;
    subStep = 0;
}

// Ids count from 0 and the methods from 1, so id 2 runs runTest3. An unknown id is logged without
// counting as a failure, and nextTest() must still be called for it, or the run would stay on that
// id for good.
void JSFXSafetyTestRunner::dispatch(int testId)
{
    switch (testId)
    {
    case 0:
        runTest1();
        break;
    case 1:
        runTest2();
        break;
    case 2:
        runTest3();
        break;
    case 3:
        runTest4();
        break;
    default:
        logTest(95, "  Unknown test ID: " + juce::String(testId));
        nextTest();
        break;
    }
}

// Calls the page's parameter handler directly with a payload of the page's form. Without an open
// page it returns before touching the expectations, since nothing was changed that they could
// describe.
void JSFXSafetyTestRunner::sendTestParamChange(const juce::String& macroId, double value)
{
    auto* view = pageHost();
    if (view == nullptr)
        return;
    auto* payload = new juce::DynamicObject();
    payload->setProperty("parentId", macroId);
    payload->setProperty("val", value);
    payload->setProperty("nodeType", "macro");
    EventContext context(*view);
    page_events::onReactParamChanged(context, juce::var(payload));

    watchedMacros[macroId] = value;
    // updateWatchedParam only assigns to an existing entry, so the map can be walked while it
    // runs.
    for (const auto& [key, knob] : watchedKnobs)
        if (knob.linkedMacroId == macroId)
            updateWatchedParam(key);
}

// Recomputes the expected target value from the linked macro: a macro at 0.75 with depth 0.5 and
// base 0.4 gives 0.775, while a macro at 1 with depth 0.8 gives 1.2, which is cut to 1. A macro
// that is not watched counts as 0.5.
void JSFXSafetyTestRunner::updateWatchedParam(const juce::String& key)
{
    const auto entry = watchedKnobs.find(key);
    if (entry == watchedKnobs.end())
        return;
    auto& knob = entry->second;
    const auto macro = watchedMacros.find(knob.linkedMacroId);
    const double m = macro != watchedMacros.end() ? macro->second : 0.5;
    knob.expectedValue = std::min(m * knob.depth + knob.baseValue, 1.0);
}

// Compares two separate places: the base value stored in the knob's node, and the value the target
// FX parameter has in REAPER. An unknown or short key, or a knob that is no longer in the tree,
// ends the check with neither a pass nor a failure.
void JSFXSafetyTestRunner::checkWatchedParam(const juce::String& key, const juce::String& label)
{
    const auto entry = watchedKnobs.find(key);
    if (entry == watchedKnobs.end())
        return;
    const auto tokens = juce::StringArray::fromTokens(key, ":", "");
    if (tokens.size() < 3)
        return;
    const int track = tokens[0].getIntValue();
    const int fx = tokens[1].getIntValue();
    const int param = tokens[2].getIntValue();
    const auto knob = findParamNode(track, fx, param);
    if (!knob.isValid())
        return;
    auto what = "Param " + key;
    if (label.isNotEmpty())
        what << " (" << label << ")";
    const double base = knob[IDs::BaseValue];
    expectNear(274, what + " BaseValue", base, entry->second.baseValue);
    // The modulated value is the target's own, as the last tick wrote it.
    expectNear(275, what + " BaseValue (norm)", liveTargetValue(track, fx, param),
               entry->second.expectedValue);
}

// The knobs stay watched after their macro is gone, so later guards check that the targets have
// returned to their base values.
void JSFXSafetyTestRunner::deleteMacroViaPage(const juce::String& macroId)
{
    for (auto& [key, knob] : watchedKnobs)
        if (knob.linkedMacroId == macroId)
        {
            // Unlinked, the knob's target goes back to the knob's own value.
            knob.expectedValue = knob.baseValue;
            knob.depth = 0.0;
            knob.linkedMacroId = {};
        }
    // Must come before the deletion, while the macro's link entries can still be read from the
    // tree.
    recordLinksOf(macroId);
    deleteNodesById(juce::StringArray(macroId));
    // A macro left in the map would fail every following tick guard, as its carrier goes with it.
    watchedMacros.erase(macroId);
}

// Sends all the ids in one request of the form {"nodes": [{"id": ...}]}. Without an open page
// nothing is deleted.
void JSFXSafetyTestRunner::deleteNodesById(const juce::StringArray& ids)
{
    auto* view = pageHost();
    if (view == nullptr)
        return;
    juce::Array<juce::var> nodes;
    for (const auto& id : ids)
    {
        auto* node = new juce::DynamicObject();
        node->setProperty("id", id);
        nodes.add(juce::var(node));
    }
    auto* payload = new juce::DynamicObject();
    payload->setProperty("nodes", nodes);
    auto graph = graphEditContextOf(*view);
    requestDeleteItems(graph, juce::var(payload));
}

// checkWatchedParam splits this text at the colons again: track 2, FX 0 and parameter 5 give
// "2:0:5".
juce::String JSFXSafetyTestRunner::watchedParamKey(int track, int fx, int param)
{
    return juce::String(track) + ":" + juce::String(fx) + ":" + juce::String(param);
}

// Gives the first match in tree order, or an invalid tree when there is none, which callers test
// with isValid().
juce::ValueTree JSFXSafetyTestRunner::findParamNode(int track, int fx, int param) const
{
    for (const auto& knob : params())
        if (static_cast<int>(knob[IDs::Track]) == track && static_cast<int>(knob[IDs::FX]) == fx &&
            static_cast<int>(knob[IDs::Param]) == param)
            return knob;
    return {};
}

// Null when no editor window is open or the host is not a WebView. The window can close between
// two ticks, so ask again for each use and do not keep the pointer.
WebView* JSFXSafetyTestRunner::pageHost() const
{
    // The instance knows its open page as a PageHost; the WebView is the one.
    return dynamic_cast<WebView*>(owner.pageUpdates.webView.getComponent());
}

juce::ValueTree JSFXSafetyTestRunner::macros() const
{
    return owner.rootTree.getChildWithName(IDs::Macros);
}

juce::ValueTree JSFXSafetyTestRunner::params() const
{
    return owner.rootTree.getChildWithName(IDs::Params);
}

int JSFXSafetyTestRunner::paramsCount() const
{
    return params().getNumChildren();
}

int JSFXSafetyTestRunner::carrierCount() const
{
    return owner.carriers.size();
}

bool JSFXSafetyTestRunner::carrierServes(const juce::String& nodeId) const
{
    return findCarrier(owner.carriers, nodeId) != nullptr;
}

// Stricter than carrierServes: a carrier can be listed for the node while its FX is not found in
// the project.
bool JSFXSafetyTestRunner::carrierResolves(const juce::String& nodeId) const
{
    const auto* carrier = findCarrier(owner.carriers, nodeId);
    return carrier != nullptr && carrier->resolve().found;
}

double JSFXSafetyTestRunner::liveTargetValue(int track, int fx, int param) const
{
    if (!ReaperApi::bound(ReaperApi::GetTrack, ReaperApi::TrackFX_GetParamNormalized))
        return -1.0;
    auto* target = ReaperApi::GetTrack(owner.project, track);
    return target != nullptr ? ReaperApi::TrackFX_GetParamNormalized(target, fx, param) : -1.0;
}

// Ignores macros the run did not make, so a user's links never enter the set abandon deletes from.
void JSFXSafetyTestRunner::recordLinksOf(const juce::String& macroId)
{
    if (createdNodeIds.count(macroId) == 0)
        return;
    const auto macro = findNodeInGroup(owner.rootTree, IDs::Macros, macroId);
    for (const auto& child : macro)
        if (!child.hasType(IDs::Props) && child["id"].toString().startsWith("control"))
            createdNodeIds.insert(child["id"].toString());
}

// Tracks are found again by GUID because indices shift when tracks are added or removed. The index
// is written only on a match, so callers set their own default.
MediaTrack* JSFXSafetyTestRunner::findTrackByGuid(const juce::String& guid, int* index) const
{
    if (guid.isEmpty() || !ReaperApi::bound(ReaperApi::CountTracks, ReaperApi::GetTrack))
        return nullptr;
    const int n = ReaperApi::CountTracks(owner.project);
    for (int i = 0; i < n; ++i)
        if (auto* track = ReaperApi::GetTrack(owner.project, i); trackGuidMatches(track, guid))
        {
            if (index != nullptr)
                *index = i;
            return track;
        }
    return nullptr;
}

void JSFXSafetyTestRunner::snapshotEq()
{
    if (!ReaperApi::bound(ReaperApi::GetTrack, ReaperApi::TrackFX_GetNumParams,
                          ReaperApi::TrackFX_GetParamNormalized))
        return;
    auto* track = ReaperApi::GetTrack(owner.project, eqTrack);
    if (track == nullptr)
        return;
    EqSnapshot snapshot{trackGuidHex(track), trackFxGuidHex(track, eqFx), {}};
    for (const auto& known : eqSnapshots)
        if (known.fxGuid == snapshot.fxGuid)
            return; // the first look at an EQ is the one to put back
    if (snapshot.trackGuid == injectedTrackGuid)
        return; // that track goes with the run
    const int count = ReaperApi::TrackFX_GetNumParams(track, eqFx);
    // Values are stored in parameter order; restoreEqValues uses the position in the list as the
    // parameter index.
    for (int p = 0; p < count; ++p)
        snapshot.values.push_back(ReaperApi::TrackFX_GetParamNormalized(track, eqFx, p));
    eqSnapshots.push_back(std::move(snapshot));
}

// A track or FX that has gone since the snapshot is skipped. Clearing the list makes a second call
// harmless, which matters because both the run's end and the destructor come here.
void JSFXSafetyTestRunner::restoreEqValues()
{
    if (!ReaperApi::bound(ReaperApi::TrackFX_GetCount, ReaperApi::TrackFX_SetParamNormalized))
        return;
    for (const auto& snapshot : eqSnapshots)
    {
        auto* track = findTrackByGuid(snapshot.trackGuid);
        if (track == nullptr)
            continue;
        const int fxCount = ReaperApi::TrackFX_GetCount(track);
        for (int fx = 0; fx < fxCount; ++fx)
            if (trackFxGuidMatches(track, fx, snapshot.fxGuid))
            {
                for (size_t p = 0; p < snapshot.values.size(); ++p)
                    ReaperApi::TrackFX_SetParamNormalized(track, fx, static_cast<int>(p),
                                                          snapshot.values[p]);
                break;
            }
    }
    eqSnapshots.clear();
}

void JSFXSafetyTestRunner::removeInjectedTrack(bool announce)
{
    if (injectedTrackGuid.isEmpty() || !ReaperApi::bound(ReaperApi::DeleteTrack))
        return;
    int index = -1;
    if (auto* track = findTrackByGuid(injectedTrackGuid, &index))
    {
        if (announce)
            logTest(469, "  Removing injected test track " + juce::String(index));
        ReaperApi::DeleteTrack(track);
    }
    // Forgotten even when the track was not found, for instance because the user deleted it, so
    // later calls return at once.
    injectedTrackGuid = {};
}
