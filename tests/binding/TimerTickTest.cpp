// The timer tick driven by the simulated REAPER's timer hook: which instance
// works, when it pings, the state-reload exchange, the refresh request and
// the page flush.

#include "InProcessReaper.h"

#include "ScopedUnbind.h"
#include "foundation/host/GuidText.h"
#include "extension/pagemessages/EnvelopeAnchorsMessage.h"
#include "modulation/modulators/ModulatorNode.h"
#include "modulation/carriers/ParamLinkJSFX.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"
#include "proxy/ProxyTestSupport.h"
#include "support/PageDocument.h"
#include "support/RecordingWebView.h"
#include "support/StateTrees.h"

#include <memory>

namespace
{
uint32_t clockNow = 0;

uint32_t testClock()
{
    return clockNow;
}

// A page that counts the batch flushes it receives, and can run a callback
// from inside a flush (that is, from inside a tick).
struct CountingPage : RecordingWebView
{
    void evaluateScript(const juce::String& script) override
    {
        RecordingWebView::evaluateScript(script);
        if (onScript)
            onScript();
    }

    int flushes() const
    {
        int count = 0;
        for (const auto& script : scripts)
            count += script.contains("handleReaperParamChangeBatch") ? 1 : 0;
        return count;
    }

    std::function<void()> onScript;
};

class TimerTick : public InProcessReaper
{
protected:
    TimerTick() { clockNow = 1000; }

    // A bound instance of the current project with its clock and page.
    Extension& startInstance(CountingPage& page)
    {
        auto& processor = createUnbound();
        auto& extension = processor.getExtension();
        extension.millisecondClock = testClock;
        processor.setIHostApplication(context.get());
        extension.pageUpdates.webView = &page;
        return extension;
    }
};
} // namespace

TEST_F(TimerTick, OnlyTheInstanceOfTheCurrentProjectWorksAndFlushesOncePerTick)
{
    CountingPage firstPage, secondPage;
    ReaProject* const first = reaper.currentProject();
    auto& inFirst = startInstance(firstPage);
    ReaProject* const second = reaper.openProjectTab("");
    auto& inSecond = startInstance(secondPage);

    struct Step
    {
        ReaProject* current;
        int firstFlushes, secondFlushes;
    };
    const Step steps[] = {{second, 0, 1}, {second, 0, 2}, {first, 1, 2}, {second, 1, 3}};
    double value = 0.0;
    for (const auto& step : steps)
    {
        // Something new is pending for both pages on every tick.
        value += 0.125;
        inFirst.pageUpdates.values.set("knob-a", value);
        inSecond.pageUpdates.values.set("knob-b", value);
        reaper.switchToProject(step.current);
        reaper.fireTimer();
        EXPECT_EQ(firstPage.flushes(), step.firstFlushes);
        EXPECT_EQ(secondPage.flushes(), step.secondFlushes);
    }
}

TEST_F(TimerTick, PingsOnceMoreThanFiveMinutesHavePassedAlsoAcrossTheCounterWrap)
{
    CountingPage page;
    auto& extension = startInstance(page);
    ASSERT_EQ(extension.lastPingTime, 1000u);

    const struct
    {
        uint32_t lastPing, now;
        bool pings;
    } cases[] = {
        {1000, 1000 + 300000, false},
        {1000, 1000 + 300001, true},
        {0xFFFFFF00u, 0xFFFFFF00u + 300000u, false}, // wraps: 299744
        {0xFFFFFF00u, 0xFFFFFF00u + 300001u, true},
        {0xFFFFFF00u, 0x10, false}, // just after the wrap
        {0x10, 0xFFFFFF00u, true},  // a counter that went round
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.lastPing << " -> " << c.now);
        extension.lastPingTime = c.lastPing;
        clockNow = c.now;
        reaper.fireTimer();
        EXPECT_EQ(extension.lastPingTime, c.pings ? c.now : c.lastPing);
    }

    // After a ping the next one is due only a full interval later.
    extension.lastPingTime = 5000;
    for (const uint32_t now : {305001u, 305002u, 605001u, 605002u})
    {
        clockNow = now;
        reaper.fireTimer();
    }
    EXPECT_EQ(extension.lastPingTime, 605002u);
}

TEST_F(TimerTick, ThePingThatFallsDueReachesTheService)
{
    ProxyStub stub;
    CountingPage page;
    auto& extension = startInstance(page);
    {
        ScopedProxyAddress address(stub.baseUrl());
        clockNow += 300001;
        reaper.fireTimer();
        ASSERT_TRUE(stub.waitForRequests(1));
    }
    EXPECT_EQ(stub.requestsTo("/ping").size(), 1u);
    EXPECT_EQ(juce::String(stub.requests().at(0).body),
              "{\"instanceId\":\"" + extension.instanceId + "\"}");
}

TEST_F(TimerTick, AStateRestoreIsTakenUpOnceAndARaiseDuringATickSurvives)
{
    CountingPage page;
    auto& extension = startInstance(page);

    // A restore replaces the tree's children; the tick re-caches them.
    for (const auto& type : {IDs::Params, IDs::Macros})
    {
        const int index = extension.rootTree.indexOf(extension.rootTree.getChildWithName(type));
        extension.rootTree.removeChild(index, nullptr);
        extension.rootTree.addChild(juce::ValueTree{type}, index, nullptr);
    }
    extension.listenerGuard = false;
    extension.stateReloaded = true;
    reaper.fireTimer();
    EXPECT_FALSE(extension.stateReloaded);
    EXPECT_FALSE(extension.listenerGuard);
    EXPECT_EQ(extension.paramsTree, extension.rootTree.getChildWithName(IDs::Params));
    EXPECT_EQ(extension.macrosTree, extension.rootTree.getChildWithName(IDs::Macros));

    // Raised while the tick runs (here from the page flush, after the
    // reload step): still raised afterwards, consumed by the next tick.
    extension.pageUpdates.values.set("knob-a", 0.5);
    page.onScript = [&] { extension.stateReloaded = true; };
    reaper.fireTimer();
    page.onScript = nullptr;
    EXPECT_TRUE(extension.stateReloaded);
    reaper.fireTimer();
    EXPECT_FALSE(extension.stateReloaded);

    // The listener guard comes back as it was.
    extension.listenerGuard = true;
    extension.stateReloaded = true;
    reaper.fireTimer();
    EXPECT_TRUE(extension.listenerGuard);
    extension.listenerGuard = false;
}

TEST_F(TimerTick, ARefreshRequestIsTakenByATickOfItsOwnProjectOnly)
{
    CountingPage page;
    auto& extension = startInstance(page);
    ReaProject* const own = reaper.currentProject();

    extension.refreshRequested = true;
    reaper.openProjectTab("");
    reaper.fireTimer();
    EXPECT_TRUE(extension.refreshRequested);

    reaper.switchToProject(own);
    reaper.fireTimer();
    EXPECT_FALSE(extension.refreshRequested);
}

TEST_F(TimerTick, ARemovedKnobRefreshesThePageOnceOnTheNextTick)
{
    CountingPage page;
    auto& extension = startInstance(page);
    juce::ValueTree knob("Param1"), kept("Param2");
    for (auto node : {knob, kept})
    {
        node.setProperty(IDs::Track, 0, nullptr);
        node.setProperty(IDs::FX, -1, nullptr);
        extension.paramsTree.appendChild(node, &extension.undoManager);
    }
    const auto knobId = knob["id"].toString();
    ASSERT_TRUE(knobId.startsWith("knob-"));
    reaper.fireTimer();

    const auto loads = [&page]
    {
        int count = 0;
        for (const auto& script : page.scripts)
            count += script.startsWith("window.loadParsedState") ? 1 : 0;
        return count;
    };
    const int before = loads();
    extension.paramsTree.removeChild(knob, &extension.undoManager);
    EXPECT_EQ(loads(), before) << "not before the tick";
    reaper.fireTimer();
    ASSERT_EQ(loads(), before + 1);
    EXPECT_FALSE(extension.refreshRequested);
    reaper.fireTimer();
    EXPECT_EQ(loads(), before + 1) << "one refresh per request";

    const auto received = documentsReceived(page.scripts);
    ASSERT_TRUE(received.ran);
    ASSERT_FALSE(received.documents.isEmpty());
    juce::StringArray ids;
    for (const auto& node : *received.lastDocument()["nodes"].getArray())
        ids.add(node["id"].toString());
    EXPECT_FALSE(ids.contains(knobId));
    EXPECT_TRUE(ids.contains(kept["id"].toString()));
}

TEST_F(TimerTick, CalledDirectlyForAnotherProjectOnlyThePingStepRuns)
{
    CountingPage page;
    auto& extension = startInstance(page);
    reaper.openProjectTab("");

    extension.pageUpdates.values.set("knob-a", 0.5);
    extension.refreshRequested = true;
    extension.stateReloaded = true;
    clockNow += 300001;
    extension.timerTick();

    EXPECT_EQ(extension.lastPingTime, clockNow);
    EXPECT_EQ(page.flushes(), 0);
    EXPECT_TRUE(extension.refreshRequested);
    EXPECT_TRUE(extension.stateReloaded);
    EXPECT_EQ(extension.pageUpdates.values.size(), 1);
    extension.stateReloaded = false;
}

namespace
{
// An LFO or envelope node under "Macros" and its runtime in the instance.
ModulatorNode& addModulator(Extension& extension, const juce::String& id, bool envelope)
{
    juce::ValueTree node("LFO" + juce::String(extension.macrosTree.getNumChildren() + 1));
    node.setProperty("id", id, nullptr);
    node.appendChild(state_trees::modulatorProps(envelope, {}), nullptr);
    extension.macrosTree.appendChild(node, nullptr);
    return *extension.modulatorNodes.add(
        new ModulatorNode(id, extension.rootTree, &extension.modulationEngine));
}
} // namespace

class TimerTickWithCarriers : public TimerTick
{
protected:
    // A track with one effect, and a carrier record that finds it.
    MediaTrack* addCarrier(Extension& extension, const juce::String& nodeId)
    {
        auto* track = reaper.addTrack(nodeId.toStdString());
        ReaperApi::TrackFX_AddByName(track, "SimGain", false, -1);
        extension.carriers.add(
            new ParamLinkJSFX(trackGuidHex(track), nodeId, trackFxGuidHex(track, 0), {}, true));
        return track;
    }

    juce::StringArray carrierIds(const Extension& extension) const
    {
        juce::StringArray ids;
        for (auto* carrier : extension.carriers)
            ids.add(carrier->nodeId);
        return ids;
    }
};

TEST_F(TimerTickWithCarriers, CarriersThatLostTheirTrackArePurgedWithAConsoleNote)
{
    CountingPage page;
    auto& extension = startInstance(page);
    auto* first = addCarrier(extension, "lfo-a");
    auto* middle = addCarrier(extension, "lfo-b");
    auto* last = addCarrier(extension, "lfo-c");
    ReaperApi::DeleteTrack(middle);
    const auto consoleBefore = reaper.console();

    reaper.fireTimer();

    EXPECT_EQ(carrierIds(extension), juce::StringArray({"lfo-a", "lfo-c"}));
    EXPECT_EQ(reaper.console().substr(consoleBefore.size()),
              "[Quorvel] Purging stale JSFX for lfo-b (track/FX no longer exists)\n");
    for (auto* track : {first, last})
        EXPECT_EQ(ReaperApi::TrackFX_GetCount(track), 1);

    ScopedUnbind noConsole(reaper_api::index::ShowConsoleMsg);
    ReaperApi::DeleteTrack(last);
    reaper.fireTimer();
    EXPECT_EQ(carrierIds(extension), juce::StringArray{"lfo-a"});
}

TEST_F(TimerTickWithCarriers, AStateRestoreRebuildsTheRuntimeFromTheNewTreeQuietly)
{
    CountingPage page;
    auto& extension = startInstance(page);
    addModulator(extension, "lfo-1", false);
    addModulator(extension, "lfo-2", true);
    addCarrier(extension, "lfo-1");
    // The second carrier's effect sits on a track that holds the plug-in, so
    // the tick's project-change step (after the purge, before the reload)
    // deletes it: the reload finds it gone.
    auto* hostTrack = reaper.addTrack("Host");
    reaper.addHostedFx(hostTrack, "VST3: Ferrulo (Quorvel)", 7);
    ReaperApi::TrackFX_AddByName(hostTrack, "SimGain", false, -1);
    extension.carriers.add(new ParamLinkJSFX(trackGuidHex(hostTrack), "lfo-2",
                                             trackFxGuidHex(hostTrack, 1), {}, false));
    extension.paramLinkManager.needsRebuild = false;
    // The editor is closed: the restore makes no page call.
    extension.pageUpdates.webView = nullptr;
    // The restored tree holds no modulators.
    extension.listenerGuard = true;
    extension.macrosTree.removeAllChildren(nullptr);
    extension.listenerGuard = false;
    page.scripts.clear(); // the nodes' notices from before

    const auto consoleBefore = reaper.console();
    extension.stateReloaded = true;
    reaper.fireTimer();

    EXPECT_EQ(ReaperApi::TrackFX_GetCount(hostTrack), 1);
    EXPECT_TRUE(extension.modulatorNodes.isEmpty());
    EXPECT_EQ(extension.modulationEngine.getNumStates(), 0);
    EXPECT_FALSE(extension.modulationEngine.skipLfoPass);
    EXPECT_EQ(carrierIds(extension), juce::StringArray{"lfo-1"});
    EXPECT_EQ(reaper.console(), consoleBefore);
    EXPECT_FALSE(extension.paramLinkManager.needsRebuild) << "rebuilt from the new tree";
    EXPECT_EQ(extension.paramLinkManager.rootTree, extension.rootTree);
    EXPECT_TRUE(page.scripts.isEmpty());
}

TEST_F(TimerTick, PositionsGoToThePageWhileModulatorsExistAndNotAgainUnchanged)
{
    CountingPage page;
    auto& extension = startInstance(page);
    reaper.fireTimer();
    EXPECT_EQ(page.scriptsWith("__LFO_POSITIONS__").size(), 0);

    addModulator(extension, "lfo-1", false);
    addModulator(extension, "lfo-2", false);
    reaper.fireTimer();
    reaper.fireTimer();
    EXPECT_EQ(page.scriptsWith("__LFO_POSITIONS__").size(), 1)
        << "no audio ran between the ticks: the same positions are not sent again";
    const auto positions = extension.pageUpdates.lfoPositions;
    EXPECT_TRUE(positions.hasProperty("lfo-1"));
    EXPECT_TRUE(positions.hasProperty("lfo-2"));
}

TEST_F(TimerTick, TheUnsavedNoticeGoesOutOnlyOnTicksWithARebuildDue)
{
    CountingPage page;
    auto& extension = startInstance(page);
    ASSERT_TRUE(extension.rootTree.hasProperty("Unsaved")) << "a project never saved";
    const juce::String notice = "window.dispatchEvent(new CustomEvent('projectUnsaved'))";

    const struct
    {
        bool rebuildDue, unsaved, editorOpen;
        int notices;
    } cases[] = {
        {true, true, true, 1},   {false, true, true, 0}, {true, false, true, 0},
        {false, false, true, 0}, {true, true, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rebuildDue << c.unsaved << c.editorOpen);
        page.scripts.clear();
        extension.paramLinkManager.needsRebuild = c.rebuildDue;
        if (c.unsaved)
            extension.rootTree.setProperty("Unsaved", 1, nullptr);
        else
            extension.rootTree.removeProperty("Unsaved", nullptr);
        extension.pageUpdates.webView = c.editorOpen ? &page : nullptr;
        reaper.fireTimer();
        EXPECT_EQ(page.scriptsWith(notice).size(), c.notices);
    }
}

TEST_F(TimerTick, StageUpdatesReachTheirEnvelopesAndEachEnvelopesPointsGoOutOnce)
{
    CountingPage page;
    auto& extension = startInstance(page);
    auto& b = addModulator(extension, "env-b", true);
    auto& a = addModulator(extension, "env-a", true);
    auto& queue = extension.paramLinkManager.envStageUpdates;
    // The link manager's update empties the queue before its modulation pass
    // fills it; here it is filled after the update, from the unsaved notice
    // that the page gets on a tick with a rebuild due.
    ASSERT_TRUE(extension.rootTree.hasProperty("Unsaved"));
    extension.paramLinkManager.needsRebuild = true;
    page.onScript = [&]
    {
        if (queue.empty())
            queue = {
                {"env-b", 1, 0.3f}, {"env-a", 0, 0.1f}, {"env-b", 2, 0.2f}, {"env-gone", 0, 0.5f}};
    };

    reaper.fireTimer();
    page.onScript = nullptr;
    queue.clear();

    EXPECT_FLOAT_EQ(b.getEnvelopeStages()[1], 0.3f);
    EXPECT_FLOAT_EQ(b.getEnvelopeStages()[2], 0.2f);
    EXPECT_FLOAT_EQ(a.getEnvelopeStages()[0], 0.1f);
    EXPECT_TRUE(a.curveFromLink && b.curveFromLink) << "the page's echo is a link's curve";
    juce::StringArray anchorMessages;
    for (const auto& script : page.scripts)
        if (script.contains("envAnchorsUpdated"))
            anchorMessages.add(script);
    ASSERT_EQ(anchorMessages.size(), 2);
    EXPECT_EQ(anchorMessages[0], envAnchorsScript("env-a", a.anchors));
    EXPECT_EQ(anchorMessages[1], envAnchorsScript("env-b", b.anchors));
}
