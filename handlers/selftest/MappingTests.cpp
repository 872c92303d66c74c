// Tests 3 and 4: mapping mode on a test macro captures parameters of a
// stock "3-Band EQ" as knobs linked to the macro, and the knobs' targets
// follow the macro. The EQ is the first on a track from index 2 on, or one
// put on a track of the run's own.

#include "handlers/selftest/JSFXSafetyTestRunner.h"

#include "extension/instance/Extension.h"
#include "editing/graph/AddParamNode.h"
#include "foundation/host/GuidText.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/shared/Identifiers.h"
#include "handlers/events/EventFrame.h"
#include "handlers/events/MidiLearnEvents.h"
#include "handlers/host/WebView.h"
#include "foundation/host/ReaperText.h"

namespace
{
const char* const eqName = "3-Band EQ";
const char* const eqFxName = "JS: 3-Band EQ";

constexpr JSFXSafetyTestRunner::ParamRecord test3Records[] = {{0, "Low Gain", 0.25}};
constexpr JSFXSafetyTestRunner::ParamRecord test4Records[] = {
    {0, "Low Gain", 0.15}, {1, "Mid Gain", 0.35}, {2, "High Gain", 0.65}};

bool isMacroControlEntry(const juce::ValueTree& node)
{
    return !node.hasType(IDs::Props) && node["id"].toString().startsWith("control");
}
} // namespace

juce::ValueTree JSFXSafetyTestRunner::findControlOfMacro(const juce::String& macroId) const
{
    for (const auto& child : findNodeInGroup(owner.rootTree, IDs::Macros, macroId))
        if (isMacroControlEntry(child))
            return child;
    return {};
}

void JSFXSafetyTestRunner::stopMappingDirectly()
{
    owner.parameterCapture.resetMapping();
}

bool JSFXSafetyTestRunner::findOrInjectEq()
{
    const int n = ReaperApi::CountTracks(owner.project);
    for (int t = 2; t < n; ++t)
    {
        auto* track = ReaperApi::GetTrack(owner.project, t);
        if (track == nullptr)
            continue;
        const int fxCount = ReaperApi::TrackFX_GetCount(track);
        for (int fx = 0; fx < fxCount; ++fx)
        {
            char name[256] = {};
            ReaperApi::TrackFX_GetFXName(track, fx, name, sizeof(name));
            if (textFromReaperBuffer(name, sizeof(name)).containsIgnoreCase(eqName))
            {
                eqTrack = t;
                eqFx = fx;
                trackInjected = false;
                return true;
            }
        }
    }

    if (!ReaperApi::bound(ReaperApi::InsertTrackAtIndex, ReaperApi::TrackFX_AddByName))
        return false;
    const int i = ReaperApi::CountTracks(owner.project);
    ReaperApi::InsertTrackAtIndex(i, true);
    auto* track = ReaperApi::GetTrack(owner.project, i);
    if (track == nullptr)
        return false;
    // Recorded at once, so that the track goes again even when the EQ fails.
    injectedTrackGuid = trackGuidHex(track);
    const int fx = ReaperApi::TrackFX_AddByName(track, eqName, false, -1);
    if (fx < 0)
        return false;
    logTest(451, "  Injected JS: 3-Band EQ on new track " + juce::String(i));
    eqTrack = i;
    eqFx = fx;
    trackInjected = true;
    return true;
}

bool JSFXSafetyTestRunner::prepareEqMapping(const char* title, const ParamRecord* records,
                                            int count, bool& skip)
{
    skip = false;
    if (subStep == 0)
    {
        logTest(742, title);
        if (!ReaperApi::bound(ReaperApi::CountTracks, ReaperApi::GetTrack,
                              ReaperApi::TrackFX_GetCount, ReaperApi::TrackFX_GetFXName) ||
            !findOrInjectEq())
        {
            logTest(745, "  SKIP: JS: 3-Band EQ not found");
            skip = true;
            return true;
        }
        snapshotEq();
        paramsCountBefore = paramsCount();
        paramRecords = records;
        paramRecordCount = count;
        captureIndex = 0;
        subStep = 1;
    }
    if (subStep == 1)
    {
        bool addSkipped = false;
        // The add is verified at this same sub-step on the next acting
        // tick; only then does mapping start.
        if (!addMacroAndVerify(testMacroId, addSkipped))
            return false;
        if (addSkipped)
        {
            skip = true;
            return true;
        }
        subStep = 2;
        return false;
    }
    if (subStep == 2 || subStep == 3)
    {
        if (stepPhase == 0)
        {
            logTest(666, "  Starting MAP capture");
            if (auto* view = pageHost())
            {
                auto* payload = new juce::DynamicObject();
                payload->setProperty("macroId", testMacroId);
                EventContext context(*view);
                page_events::handleMacroMapChanged(context, juce::var(payload));
            }
            stepPhase = 1;
            ++subStep;
            return false;
        }
        expectTrue(677, "ParamCapture in mapping mode", owner.parameterCapture.mappingMode == 1);
        stepPhase = 0;
        return true;
    }
    return true;
}

bool JSFXSafetyTestRunner::captureEqParam(int n, const ParamRecord& record)
{
    const auto key = watchedParamKey(eqTrack, eqFx, record.index);
    if (stepPhase == 0)
    {
        logTest(690, "  Capturing param " + juce::String(n) + ": " + record.name +
                         ", base=" + juce::String(record.value, 2));
        if (findParamNode(eqTrack, eqFx, record.index).isValid())
            knobsBeforeCapture.insert(key);
        CapturedTarget target;
        target.trackIndex = eqTrack;
        target.fxIndex = eqFx;
        target.paramIndex = record.index;
        target.itemIndex = target.takeIndex = target.sendIndex = -2;
        target.kind = TouchKind::fxParameter;
        target.fxName = eqFxName;
        target.paramName = record.name;
        target.value = record.value;
        addParamNode(owner, target, 0, 0);
        // What the capture made is the run's from now on, also if the run is
        // abandoned before the checks.
        if (const auto knob = findParamNode(eqTrack, eqFx, record.index);
            knob.isValid() && knobsBeforeCapture.count(key) == 0)
            createdNodeIds.insert(knob["id"].toString());
        recordLinksOf(testMacroId);
        ++stepPhase;
        return false;
    }

    expectTrue(395, "Param " + juce::String(n) + " created",
               paramsCount() == n + paramsCountBefore + 1);
    int links = 0;
    for (const auto& child : findNodeInGroup(owner.rootTree, IDs::Macros, testMacroId))
        if (isMacroControlEntry(child))
            ++links;
    expectTrue(396, "Control " + juce::String(n) + " created", links == n + 1);

    const auto macro = watchedMacros.find(testMacroId);
    const double m = macro != watchedMacros.end() ? macro->second : 0.5;
    auto& watched = watchedKnobs[key];
    watched.baseValue = record.value;
    watched.expectedValue = std::min(m * 0.5 + record.value, 1.0);
    watched.linkedMacroId = testMacroId;
    watched.depth = 0.5;

    const auto knob = findParamNode(eqTrack, eqFx, record.index);
    expectTrue(403, "Param " + juce::String(n) + " found in tree", knob.isValid());
    if (knob.isValid())
        checkWatchedParam(key, "after capture");
    expectTrue(407, "Still in mapping mode", owner.parameterCapture.mappingMode == 1);
    stepPhase = 0;
    return true;
}

bool JSFXSafetyTestRunner::cleanupMappingTest(const juce::String& macroId, int carriersExpected,
                                              int paramsExpected)
{
    if (stepPhase == 0)
    {
        stopMappingDirectly();
        logTest(787, "  Removing macro");
        deleteMacroViaPage(macroId);
        ++stepPhase;
        return false;
    }

    expectTrue(793, "JSFX removed", !carrierServes(macroId));
    // Only what the run made goes: the user's links and knobs on the same
    // EQ stay.
    juce::StringArray ids;
    auto group = macros();
    for (int i = group.getNumChildren() - 1; i >= 0; --i)
    {
        const auto id = group.getChild(i)["id"].toString();
        if (id.startsWith("control") && createdNodeIds.count(id) != 0)
        {
            logTest(805, "  Removing orphaned control: " + id);
            ids.add(id);
        }
    }
    auto knobs = params();
    for (int i = knobs.getNumChildren() - 1; i >= 0; --i)
    {
        const auto knob = knobs.getChild(i);
        if (static_cast<int>(knob[IDs::Track]) != eqTrack ||
            static_cast<int>(knob[IDs::FX]) != eqFx)
            continue;
        const auto key = watchedParamKey(eqTrack, eqFx, knob[IDs::Param]);
        watchedKnobs.erase(key);
        knobsBeforeCapture.erase(key);
        const auto id = knob["id"].toString();
        if (createdNodeIds.count(id) == 0)
            continue;
        logTest(819, "  Removing param: " + id);
        ids.add(id);
    }
    if (!ids.isEmpty())
        deleteNodesById(ids);
    for (const auto& id : ids)
        createdNodeIds.erase(id);
    if (carriersExpected >= 0)
        expectEqualInt(829, "JSFX count restored", carrierCount(), carriersExpected);
    if (paramsExpected >= 0)
        expectEqualInt(831, "Params count restored", paramsCount(), paramsExpected);
    stepPhase = 0;
    return true;
}

void JSFXSafetyTestRunner::runMappingTest(int testId)
{
    const bool test3 = testId == 2;
    bool skip = false;
    if (!prepareEqMapping(test3 ? "Test 3: MAP macro to JS: 3-Band EQ param 0"
                                : "Test 4: MAP multiple params from JS: 3-Band EQ",
                          test3 ? test3Records : test4Records, test3 ? 1 : 3, skip))
        return;
    if (skip)
        nextTest();
    else
        subStep = 4;
}

void JSFXSafetyTestRunner::runTest3()
{
    if (subStep <= 3)
    {
        runMappingTest(2);
        return;
    }
    if (subStep == 4 || subStep == 5)
    {
        if (captureIndex < paramRecordCount)
        {
            if (!captureEqParam(captureIndex, paramRecords[captureIndex]))
            {
                ++subStep;
                return;
            }
            ++captureIndex;
        }
        if (const auto knob = findParamNode(eqTrack, eqFx, 0); knob.isValid())
        {
            expectEqualInt(1058, "Param Track matches", knob[IDs::Track], eqTrack);
            expectEqualInt(1059, "Param FX matches", knob[IDs::FX], eqFx);
            expectEqualInt(1060, "Param index is 0", knob[IDs::Param], 0);
        }
        if (const auto control = findControlOfMacro(testMacroId); control.isValid())
            expectTrue(1065, "Control has ModDepth", control.hasProperty(IDs::ModDepth));
        logTest(1068, "  Setting macro value: 1.0");
        sendTestParamChange(testMacroId, 1.0);
        subStep = 6;
        return;
    }
    if (subStep == 6)
    {
        logTest(1080, "  Setting ModDepth to 0.75");
        if (auto control = findControlOfMacro(testMacroId); control.isValid())
            control.setProperty(IDs::ModDepth, 0.75, nullptr);
        const auto key = watchedParamKey(eqTrack, eqFx, 0);
        if (const auto entry = watchedKnobs.find(key); entry != watchedKnobs.end())
        {
            entry->second.depth = 0.75;
            updateWatchedParam(key);
        }
        ++subStep;
        return;
    }
    if (subStep == 7 || subStep == 8)
    {
        if (cleanupMappingTest(testMacroId, carrierCountBefore, paramsCountBefore))
            nextTest();
        else
            ++subStep;
        return;
    }
    nextTest();
}

void JSFXSafetyTestRunner::runTest4()
{
    if (subStep <= 3)
    {
        runMappingTest(3);
        return;
    }
    switch (subStep)
    {
    case 4:
    case 5:
        if (captureIndex < paramRecordCount)
        {
            if (!captureEqParam(captureIndex, paramRecords[captureIndex]))
            {
                ++subStep;
                return;
            }
            ++captureIndex;
            if (captureIndex < paramRecordCount)
            {
                subStep = 4;
                return;
            }
        }
        logTest(1139, "  Turning off mapping mode");
        stopMappingDirectly();
        subStep = 6;
        return;
    case 6:
        expectTrue(1154, "Mapping mode off", owner.parameterCapture.mappingMode != 1);
        logTest(1155, "  Setting macro value: 1.0");
        sendTestParamChange(testMacroId, 1.0);
        ++subStep;
        return;
    case 7:
        logTest(1162, "  Setting macro value: 0.0");
        sendTestParamChange(testMacroId, 0.0);
        ++subStep;
        return;
    case 8:
        subStep = 9;
        return;
    case 9:
    case 10:
        if (cleanupMappingTest(testMacroId, carrierCountBefore, paramsCountBefore))
            nextTest();
        else
            ++subStep;
        return;
    default:
        nextTest();
        return;
    }
}
