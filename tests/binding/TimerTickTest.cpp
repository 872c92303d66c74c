// The timer tick driven by the simulated REAPER's timer hook: which instance
// works, when it pings, the state-reload exchange, the refresh request and
// the page flush.

#include "InProcessReaper.h"

#include "plugin/Identifiers.h"
#include "proxy/ProxyTestSupport.h"
#include "support/RecordingWebView.h"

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
    for (const auto& step : steps)
    {
        // Something is pending for both pages on every tick.
        inFirst.pageUpdates.values.set("knob-a", 0.5);
        inSecond.pageUpdates.values.set("knob-b", 0.5);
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
