// An instance bound to the simulated REAPER records its project, scans it and
// talks to a stand-in proxy service.

#include "InProcessReaper.h"

#include "foundation/host/GuidText.h"
#include "foundation/host/ReaperApi.h"
#include "proxy/ProxyTestSupport.h"

namespace
{
// Stands in for the extension's millisecond clock, so that the recorded ping time can be compared
// exactly instead of within a tolerance.
uint32_t fixedClock()
{
    return 123456u;
}
} // namespace

using ExtensionStart = InProcessReaper;

TEST_F(ExtensionStart, RecordsAndScansItsProjectThenPingsAndSaysGoodbye)
{
    auto* track = reaper.addTrack("Host");
    // This is the FX that findHostTrack must recognise in the scan further down.
    reaper.addHostedFx(track, "VST3: Ferrulo (Quorvel)", 1);
    // A negative last argument makes REAPER add a new instance instead of looking for an existing
    // one.
    const int container = reaper.function<reaper::fn::TrackFX_AddByName>("TrackFX_AddByName")(
        track, "Container", false, -1);
    reaper.addToContainer(track, container, "SimGain");
    auto* take = reaper.addTake(reaper.addItem(track), "take");
    reaper.addTakeFx(take, "SimFilter");

    ProxyStub stub;
    ScopedProxyAddress address(stub.baseUrl());
    // Left unbound for now: the clock has to be replaced and the change count read before
    // setIHostApplication starts the extension.
    auto& processor = createUnbound();
    auto& extension = processor.getExtension();
    extension.millisecondClock = fixedClock;
    // Asked of the simulator directly, because no instance in this test has bound ReaperApi yet.
    const int changesBeforeStart = reaper.function<reaper::fn::GetProjectStateChangeCount>(
        "GetProjectStateChangeCount")(reaper.currentProject());
    processor.setIHostApplication(context.get());

    EXPECT_EQ(extension.project, reaper.currentProject());
    EXPECT_EQ(extension.lastStateChangeCount, changesBeforeStart)
        << "recorded before the host track is pinned";
    EXPECT_EQ(ReaperApi::GetMediaTrackInfo_Value(track, "B_TCPPIN"), 1.0)
        << "the slot tracks are put in order";
    // The project holds one track, so the 0 shows that starting does not record the track count.
    EXPECT_EQ(extension.lastTrackCount, 0);
    EXPECT_EQ(extension.lastPingTime, fixedClock());
    EXPECT_EQ(extension.paramLinkManager.rootTree, extension.rootTree);
    EXPECT_TRUE(extension.paramLinkManager.needsRebuild);
    EXPECT_TRUE(extension.paramLinkManager.reResolve) << "the scan asks for new lookups";

    // One entry for the track and one for the master, which every scan ends with.
    ASSERT_EQ(extension.projectScan.size(), 2u);
    const auto& host = extension.projectScan[0];
    EXPECT_EQ(host.guid, trackGuidHex(track));
    EXPECT_EQ(host.trackFx.size(), 3u) << "plug-in, container and its item";
    EXPECT_EQ(host.takeFx.size(), 1u);
    ASSERT_TRUE(findHostTrack(extension.projectScan).has_value());

    // The ping has to arrive before the processor goes, or the order of the two requests checked
    // below would not be settled.
    ASSERT_TRUE(stub.waitForRequests(1));
    // Built before destroy, since the extension reference dangles once its processor is gone.
    const auto body = "{\"instanceId\":\"" + extension.instanceId + "\"}";
    // Nothing waits after this call, so the goodbye must have reached the stub by the time the
    // processor's destructor returns.
    destroy(processor);
    const auto requests = stub.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/ping");
    EXPECT_EQ(requests[1].target, "/goodbye");
    for (const auto& request : requests)
        EXPECT_EQ(juce::String(request.body), body);
}

// A settings file set aside when the first instance opens the settings, before
// REAPER's functions are bound, is named in the console once they are: held
// until then, and said once, however many instances start.
TEST_F(ExtensionStart, ASettingsFileSetAsideBeforeBindingIsSaidOnceTheConsoleIsBound)
{
    const auto settingsFile = ApplicationSettings::storageOptions().getDefaultFile();
    ASSERT_TRUE(settingsFile.getParentDirectory().createDirectory());
    // One letter is enough to make the file unreadable as settings.
    ASSERT_TRUE(settingsFile.replaceWithText("x\n"));
    ASSERT_FALSE(ReaperApi::ShowConsoleMsg) << "a fresh module binds nothing before the host";

    auto& first = createUnbound();
    auto& second = createUnbound();
    // Both instances share one settings object, so the damaged file is met once and not once per
    // instance.
    EXPECT_EQ(first.getExtension().appSettings, second.getExtension().appSettings);
    // The file is moved when the settings open; only the message about it has to wait for the
    // console.
    EXPECT_TRUE(settingsFile.getSiblingFile("Ferrulo.settings.damaged").existsAsFile());
    EXPECT_EQ(reaper.console(), "");

    first.setIHostApplication(context.get());
    const auto line =
        "[Quorvel] The settings file could not be read and was set aside as \"" +
        settingsFile.getSiblingFile("Ferrulo.settings.damaged").getFullPathName().toStdString() +
        "\"; the settings start afresh.\n";
    EXPECT_EQ(reaper.console(), line);
    // Neither an instance that was already waiting nor one created afterwards may repeat the line.
    second.setIHostApplication(context.get());
    bindNew();
    EXPECT_EQ(reaper.console(), line) << "said once";
}

// The themes are read once, when the first instance opens, before REAPER's
// functions are bound: a theme file that cannot be read is named once they are.
TEST_F(ExtensionStart, AThemeFilePassedOverBeforeBindingIsNamedOnceTheConsoleIsBound)
{
    const auto themes = ApplicationSettings::storageOptions()
                            .getDefaultFile()
                            .getSiblingFile("Presets")
                            .getChildFile("Themes");
    ASSERT_TRUE(themes.createDirectory());
    const auto damaged = themes.getChildFile("cut.json");
    // The JSON stops inside a string, so parsing fails whatever fields a theme needs.
    ASSERT_TRUE(damaged.replaceWithText(R"({"id": "cu)"));

    // The damaged file must be in place by now, because later instances do not read the themes
    // again.
    auto& first = createUnbound();
    EXPECT_EQ(reaper.console(), "");

    first.setIHostApplication(context.get());
    const auto line = "[Quorvel] \"" + damaged.getFullPathName().toStdString() +
                      "\" is left out of the themes: it cannot be read as a theme. The file "
                      "is kept.\n";
    EXPECT_EQ(reaper.console(), line);
    bindNew();
    EXPECT_EQ(reaper.console(), line) << "said once";
}
