// An instance bound to the simulated REAPER records its project, scans it and
// talks to a stand-in proxy service.

#include "InProcessReaper.h"

#include "foundation/host/GuidText.h"
#include "foundation/host/ReaperApi.h"
#include "proxy/ProxyTestSupport.h"

namespace
{
uint32_t fixedClock()
{
    return 123456u;
}
} // namespace

using ExtensionStart = InProcessReaper;

TEST_F(ExtensionStart, RecordsAndScansItsProjectThenPingsAndSaysGoodbye)
{
    auto* track = reaper.addTrack("Host");
    reaper.addHostedFx(track, "VST3: Ferrulo (Quorvel)", 1);
    const int container = reaper.function<reaper::fn::TrackFX_AddByName>("TrackFX_AddByName")(
        track, "Container", false, -1);
    reaper.addToContainer(track, container, "SimGain");
    auto* take = reaper.addTake(reaper.addItem(track), "take");
    reaper.addTakeFx(take, "SimFilter");

    ProxyStub stub;
    ScopedProxyAddress address(stub.baseUrl());
    auto& processor = createUnbound();
    auto& extension = processor.getExtension();
    extension.millisecondClock = fixedClock;
    const int changesBeforeStart = reaper.function<reaper::fn::GetProjectStateChangeCount>(
        "GetProjectStateChangeCount")(reaper.currentProject());
    processor.setIHostApplication(context.get());

    EXPECT_EQ(extension.project, reaper.currentProject());
    EXPECT_EQ(extension.lastStateChangeCount, changesBeforeStart)
        << "recorded before the host track is pinned";
    EXPECT_EQ(ReaperApi::GetMediaTrackInfo_Value(track, "B_TCPPIN"), 1.0)
        << "the slot tracks are put in order";
    EXPECT_EQ(extension.lastTrackCount, 0);
    EXPECT_EQ(extension.lastPingTime, fixedClock());
    EXPECT_EQ(extension.paramLinkManager.rootTree, extension.rootTree);
    EXPECT_TRUE(extension.paramLinkManager.needsRebuild);
    EXPECT_TRUE(extension.paramLinkManager.reResolve) << "the scan asks for new lookups";

    ASSERT_EQ(extension.projectScan.size(), 2u);
    const auto& host = extension.projectScan[0];
    EXPECT_EQ(host.guid, trackGuidHex(track));
    EXPECT_EQ(host.trackFx.size(), 3u) << "plug-in, container and its item";
    EXPECT_EQ(host.takeFx.size(), 1u);
    ASSERT_TRUE(findHostTrack(extension.projectScan).has_value());

    ASSERT_TRUE(stub.waitForRequests(1));
    const auto body = "{\"instanceId\":\"" + extension.instanceId + "\"}";
    destroy(processor);
    const auto requests = stub.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/ping");
    EXPECT_EQ(requests[1].target, "/goodbye");
    for (const auto& request : requests)
        EXPECT_EQ(juce::String(request.body), body);
}
