// The scan of a simulated REAPER project: tracks and the master, track FX
// with container contents, take FX, parameter names, and the lookups on it.

#include "ScopedUnbind.h"

#include "plugin/host/GuidText.h"
#include "plugin/host/ProjectScan.h"
#include "platform/reaper/SimulatedReaper.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Test doubles for REAPER answers the simulator never gives: a failing
// container-item query and an FX whose name cannot be read.
namespace faults
{
reaper::fn::TrackFX_GetNamedConfigParm namedConfig = nullptr;
reaper::fn::TrackFX_GetFXName fxName = nullptr;
int failingFx = -1;
const char* failingKey = "";

bool failingNamedConfig(MediaTrack* track, int fx, const char* key, char* buffer, int size)
{
    if (fx == failingFx && std::strcmp(key, failingKey) == 0)
        return false;
    return namedConfig(track, fx, key, buffer, size);
}

bool failingFxName(MediaTrack* track, int fx, char* buffer, int size)
{
    if (fx == failingFx)
        return false;
    return fxName(track, fx, buffer, size);
}
} // namespace faults

juce::StringArray namesOf(const std::vector<ProjectFxInfo>& list)
{
    juce::StringArray names;
    for (const auto& fx : list)
        names.add(fx.name);
    return names;
}

juce::StringArray paramNamesOf(const ProjectFxInfo& fx)
{
    juce::StringArray names;
    for (const auto& param : fx.params)
        names.add(param.name);
    return names;
}

class ProjectScanTest : public ::testing::Test
{
protected:
    ProjectScanTest()
    {
        ReaperApi::bindAll([this](const char* name) { return reaper.getReaperApi(name); });
    }

    ProjectScan scan() const { return readProjectScan(reaper.currentProject()); }

    int addFx(MediaTrack* track, const char* type, const char* name)
    {
        const int fx = ReaperApi::TrackFX_AddByName(track, type, false, -1);
        reaper.renameFx(track, fx, name);
        return fx;
    }

    static int containerItem(MediaTrack* track, int container, int item)
    {
        char buffer[64] = {};
        const auto key = "container_item." + std::to_string(item);
        ReaperApi::TrackFX_GetNamedConfigParm(track, container, key.c_str(), buffer, 64);
        return std::atoi(buffer);
    }

    // The chain [A, C [B, D [E]], F], each FX renamed to its letter.
    void buildNestedChain(MediaTrack* track)
    {
        addFx(track, "SimGain", "A");
        const int c = addFx(track, "Container", "C");
        reaper.addToContainer(track, c, "SimFilter");
        const int d = reaper.addToContainer(track, c, "Container");
        reaper.addToContainer(track, d, "3-Band EQ");
        addFx(track, "SimGain", "F");
        // Nested addresses depend on the chain sizes, so rename at the end.
        reaper.renameFx(track, containerItem(track, c, 0), "B");
        const int dNow = containerItem(track, c, 1);
        reaper.renameFx(track, dNow, "D");
        reaper.renameFx(track, containerItem(track, dNow, 0), "E");
    }

    TemporaryFolder resource;
    simreaper::SimulatedReaper reaper{resource.path()};
};
} // namespace

TEST_F(ProjectScanTest, AProjectWithoutTracksHoldsOnlyTheMaster)
{
    auto* master = ReaperApi::GetMasterTrack(nullptr);
    addFx(master, "SimGain", "Limiter");

    const auto result = scan();
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].name, "Master");
    EXPECT_EQ(result[0].guid, trackGuidHex(master));
    EXPECT_EQ(namesOf(result[0].trackFx), juce::StringArray{"Limiter"});
    EXPECT_TRUE(result[0].takeFx.empty());
}

TEST_F(ProjectScanTest, TracksInOrderThenTheMasterWithNamesAndGuids)
{
    MediaTrack* tracks[] = {reaper.addTrack("Bass"), reaper.addTrack("Keys"), reaper.addTrack("")};
    const auto result = scan();
    ASSERT_EQ(result.size(), 4u);
    const juce::StringArray expected{"Bass", "Keys", "Track 3", "Master"};
    for (size_t i = 0; i < result.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(result[i].name, expected[(int)i]);
        auto* track = i < 3 ? tracks[i] : ReaperApi::GetMasterTrack(nullptr);
        EXPECT_EQ(result[i].guid, trackGuidHex(track));
        EXPECT_EQ(result[i].guid.length(), 32);
    }

    ScopedUnbind noNames(reaper_api::index::GetTrackName);
    for (const auto& record : scan())
        EXPECT_EQ(record.name, "");
}

TEST_F(ProjectScanTest, ContainersAreListedDepthFirstWithReapersAddresses)
{
    auto* track = reaper.addTrack("Chain");
    buildNestedChain(track);

    const auto fx = scan()[0].trackFx;
    EXPECT_EQ(namesOf(fx), juce::StringArray({"A", "C", "B", "D", "E", "F"}));
    for (const auto& info : fx)
    {
        SCOPED_TRACE(info.name);
        char name[512] = {};
        ASSERT_TRUE(ReaperApi::TrackFX_GetFXName(track, info.fxIndex, name, sizeof(name)));
        EXPECT_EQ(juce::String(name), info.name);
        EXPECT_EQ(info.guid, trackFxGuidHex(track, info.fxIndex));
        EXPECT_EQ(info.itemIndex, -2);
        EXPECT_EQ(info.takeIndex, -2);
        EXPECT_EQ((int)info.params.size(), ReaperApi::TrackFX_GetNumParams(track, info.fxIndex));
    }
    EXPECT_EQ(fx[0].fxIndex, 0);
    EXPECT_EQ(fx[1].fxIndex, 1);
    EXPECT_EQ(fx[5].fxIndex, 2);
    for (const int nested : {2, 3, 4})
        EXPECT_GE(fx[(size_t)nested].fxIndex, 0x2000000);
}

TEST_F(ProjectScanTest, FxThatCannotBeReadAreLeftOutAndNothingElseShifts)
{
    auto* track = reaper.addTrack("Chain");
    buildNestedChain(track);
    const int c = 1;

    {
        SCOPED_TRACE("container name unreadable: its items are still listed");
        faults::fxName = ReaperApi::TrackFX_GetFXName.get();
        faults::failingFx = c;
        ScopedEntry entry(reaper_api::index::TrackFX_GetFXName,
                          reinterpret_cast<void*>(&faults::failingFxName));
        EXPECT_EQ(namesOf(scan()[0].trackFx), juce::StringArray({"A", "B", "D", "E", "F"}));
    }
    {
        SCOPED_TRACE("a failed item query is skipped, not read as FX 0");
        faults::namedConfig = ReaperApi::TrackFX_GetNamedConfigParm.get();
        faults::failingFx = c;
        faults::failingKey = "container_item.0";
        ScopedEntry entry(reaper_api::index::TrackFX_GetNamedConfigParm,
                          reinterpret_cast<void*>(&faults::failingNamedConfig));
        EXPECT_EQ(namesOf(scan()[0].trackFx), juce::StringArray({"A", "C", "D", "E", "F"}));
    }
}

TEST_F(ProjectScanTest, ParameterEntriesStayAtReapersIndexes)
{
    resource.write("Effects/test/params.jsfx", "desc:Params\n"
                                               "slider1:0<0,1,0.1>MIDI CC 7\n"
                                               "slider2:0<0,1,0.1>Cutoff\n"
                                               "slider3:0<0,1,0.1>midi channel\n"
                                               "slider4:0<0,1,0.1>CC 64\n"
                                               "slider5:0<0,1,0.1>Cc 64\n"
                                               "slider6:0<0,1,0.1>Reverb CC\n"
                                               "slider7:0<0,1,0.1>\n"
                                               "slider8:0<0,1,0.1>Mix\n");
    auto* track = reaper.addTrack("Synth");
    ASSERT_EQ(ReaperApi::TrackFX_AddByName(track, "JS:test/params.jsfx", false, -1), 0);

    const auto fx = scan()[0].trackFx.at(0);
    // MIDI-named parameters and the unnamed one keep empty entries.
    EXPECT_EQ(paramNamesOf(fx), juce::StringArray({"", "Cutoff", "", "", "Cc 64", "Reverb CC", "",
                                                   "Mix", "Bypass", "Wet", "Delta"}));
    const auto result = scan();
    const auto* found = findScannedFx(result, 0, -1, 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->params.at(7).name, "Mix");

    ScopedUnbind noParamNames(reaper_api::index::TrackFX_GetParamName);
    EXPECT_TRUE(scan()[0].trackFx.at(0).params.empty());
}

TEST_F(ProjectScanTest, TakeFxCarryTheirItemAndTakeIndexes)
{
    auto* track = reaper.addTrack("Drums");
    addFx(track, "SimGain", "Track FX");
    auto* firstItem = reaper.addItem(track);
    reaper.addTake(firstItem, "unused take");
    auto* take = reaper.addTake(firstItem, "take");
    reaper.addTakeFx(take, "SimGain");
    const int container = reaper.addTakeFx(take, "Container");
    const int nested = reaper.addToTakeContainer(take, container, "SimFilter");
    auto* secondTake = reaper.addTake(reaper.addItem(track), "other");
    reaper.addTakeFx(secondTake, "3-Band EQ");

    const auto result = scan();
    ASSERT_EQ(result.size(), 2u);
    const auto& takeFx = result[0].takeFx;
    ASSERT_EQ(takeFx.size(), 4u);
    struct Expected
    {
        int fxIndex, item, take;
        juce::String guid;
    };
    const Expected expected[] = {{0, 0, 1, takeFxGuidHex(take, 0)},
                                 {container, 0, 1, takeFxGuidHex(take, container)},
                                 {nested, 0, 1, takeFxGuidHex(take, nested)},
                                 {0, 1, 0, takeFxGuidHex(secondTake, 0)}};
    for (size_t i = 0; i < takeFx.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(takeFx[i].fxIndex, expected[i].fxIndex);
        EXPECT_EQ(takeFx[i].itemIndex, expected[i].item);
        EXPECT_EQ(takeFx[i].takeIndex, expected[i].take);
        EXPECT_EQ(takeFx[i].guid, expected[i].guid);
        EXPECT_FALSE(takeFx[i].params.empty());
    }
    EXPECT_EQ(takeFx[2].name, "VST3: SimFilter (Simulated Audio)");

    // The track FX and the first take FX share index 0; the lists and the
    // item and take indexes tell them apart.
    ASSERT_EQ(result[0].trackFx.size(), 1u);
    EXPECT_EQ(result[0].trackFx[0].fxIndex, 0);
    EXPECT_EQ(findScannedFx(result, 0, -1, 0)->name, "Track FX");
    EXPECT_EQ(findScannedFx(result, 0, 0, 0)->guid, takeFxGuidHex(take, 0));
    EXPECT_TRUE(result[1].takeFx.empty());
}

TEST_F(ProjectScanTest, LookupsFindTheHostTrackSlotTracksAndScannedFx)
{
    auto* first = reaper.addTrack("First");
    auto* take = reaper.addTake(reaper.addItem(first), "take");
    // Take FX are never the host, whatever their name.
    resource.write("Effects/test/lookalike.jsfx", "desc:Ferrulo look-alike\nslider1:0<0,1>x\n");
    reaper.addTakeFx(take, "JS:test/lookalike.jsfx");
    ASSERT_TRUE(scan()[0].takeFx.at(0).name.contains("Ferrul"));
    addFx(first, "SimGain", "ferrulo in lower case");
    auto* host = reaper.addTrack("Host");
    addFx(host, "SimGain", "EQ");
    addFx(host, "SimGain", "VST3: Ferrulo (Quorvel)");
    addFx(ReaperApi::GetMasterTrack(nullptr), "SimGain", "On master");

    const auto result = scan();
    const auto hostFx = findHostTrack(result);
    ASSERT_TRUE(hostFx.has_value());
    EXPECT_EQ(hostFx->trackPosition, 1);
    EXPECT_EQ(hostFx->fxIndex, 1);
    EXPECT_FALSE(findHostTrack(ProjectScan{}).has_value());

    EXPECT_EQ(findScanPositionByGuid(result, trackGuidHex(host)), 1);
    EXPECT_EQ(findScanPositionByGuid(result, trackGuidHex(host).toLowerCase()), -1);
    EXPECT_EQ(findScanPositionByGuid(result, "0123"), -1);

    EXPECT_EQ(findScannedFx(result, -1, -1, 0)->name, "On master");
    EXPECT_EQ(findScannedFx(result, 1, -1, 1)->name, "VST3: Ferrulo (Quorvel)");
    EXPECT_EQ(findScannedFx(result, 3, -1, 0), nullptr);
    EXPECT_EQ(findScannedFx(result, 1, -1, 2), nullptr);
    EXPECT_EQ(findScannedFx(result, 1, 0, 0), nullptr);
}
