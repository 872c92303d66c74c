// Reading and writing destinations of every kind in a simulated project,
// through the GUID guard.

#include "support/SimulatedProject.h"

#include "modulation/graph/ModulationDestination.h"
#include "foundation/shared/Identifiers.h"

#include <functional>
#include <initializer_list>
#include <utility>

namespace
{
using Props = std::initializer_list<std::pair<juce::Identifier, juce::var>>;

// Builds a detached knob node holding just the given properties, so a case can leave one out to
// test its absence.
juce::ValueTree knob(Props props)
{
    juce::ValueTree tree("Param1");
    for (const auto& [name, value] : props)
        tree.setProperty(name, value, nullptr);
    return tree;
}

// It differs from every value the tests expect from a successful read, so getting it back shows
// that the lookup was refused.
constexpr double substitute = 0.4242; // what the node last read back

// Track 0 "Synth": SimFilter, SimGain; a send to track 1.
// Track 1 "Drums": item 0 with take 0 (no FX) and take 1 (SimGain).
class Destinations : public SimulatedProject
{
protected:
    // The tracks are already there, as member initialisers run before this body. The order of the
    // calls fixes the indices used by the tests: SimFilter is FX 0, SimGain is FX 1, and the
    // single send has index 0.
    Destinations()
    {
        ReaperApi::TrackFX_AddByName(synth, "SimFilter", false, -1);
        ReaperApi::TrackFX_AddByName(synth, "SimGain", false, -1);
        ReaperApi::CreateTrackSend(synth, drums);
        MediaItem* item = sim.addItem(drums);
        sim.addTake(item, "dry");
        take = sim.addTake(item, "wet");
        sim.addTakeFx(take, "SimGain");
    }

    // Captures the target's identity at this moment. Tests that move or add things do so after
    // this call, so that the stored GUIDs and the indices disagree.
    void init(ModulationDestination& d, Props props, std::int32_t kind)
    {
        initDestination(d, knob(props), kind, ModulationNodeType::destination);
    }

    static double trackVolume(MediaTrack* t) { return info(t, "D_VOL"); }
    static double trackPan(MediaTrack* t) { return info(t, "D_PAN"); }
    static double info(MediaTrack* t, const char* name)
    {
        return ReaperApi::GetMediaTrackInfo_Value(t, name);
    }
    // Reads the send from Synth to Drums: category 0 means track sends, and the second 0 is the
    // send index.
    double sendInfo(const char* name) const
    {
        return ReaperApi::GetTrackSendInfo_Value(synth, 0, 0, name);
    }
    MediaTrack* master() const { return ReaperApi::GetMasterTrack(nullptr); }

    MediaTrack* synth = sim.addTrack("Synth");
    MediaTrack* drums = sim.addTrack("Drums");
    MediaItem_Take* take = nullptr;
};

// One write and its outcome on both scales. In the tables kind 1 is an FX or take FX parameter, 2
// and 3 are track volume and pan, 4 and 5 send volume and pan. reportsVolumeOrPan is the expected
// return value of writeNormalized, true for kinds 2 to 5 and false for kind 1.
struct WriteCase
{
    const char* what;
    Props props;
    std::int32_t kind;
    double written;
    double expectedInReaper;
    double readBack;
    bool reportsVolumeOrPan;
};
} // namespace

// Each case sets up a destination, writes through it, checks REAPER's own value with an
// independent getter, then reads back through the same destination. The cases share one project,
// so each starts from what the earlier ones left behind.
TEST_F(Destinations, EachKindWritesItsReaperValueAndReadsItBack)
{
    using K = std::int32_t;
    // Entry i reads the target of cases[i]. The entries are lambdas because the value has to be
    // fetched after the write, not when the array is built.
    const std::function<double()> reaperValue[] = {
        [&] { return ReaperApi::TrackFX_GetParamNormalized(synth, 1, 0); },
        [&] { return ReaperApi::TakeFX_GetParamNormalized(take, 0, 1); },
        [&] { return trackVolume(drums); },
        [&] { return trackVolume(drums); },
        [&] { return trackVolume(drums); },
        [&] { return trackVolume(drums); },
        [&] { return trackPan(drums); },
        [&] { return trackPan(drums); },
        [&] { return trackPan(drums); },
        [&] { return sendInfo("D_VOL"); },
        [&] { return sendInfo("D_PAN"); },
        [&] { return trackVolume(master()); },
        [&] { return trackVolume(master()); },
        [&] { return trackPan(master()); },
    };
    // The volume rows all fit gain = 4 * v * v after clamping v to 0..1: 0.25 gives 0.25, 0.5
    // gives 1, 0.75 gives 2.25 and 1.2 is clamped to give 4. The pan rows fit 2 * v - 1, so 0.25
    // gives -0.5. The master can be addressed as -1 or as the track count, here 2.
    const WriteCase cases[] = {
        {"track FX parameter",
         {{IDs::Track, 0}, {IDs::FX, 1}, {IDs::Param, 0}},
         1,
         0.3,
         0.3,
         0.3,
         false},
        {"take FX parameter",
         {{IDs::Track, 1}, {IDs::FX, 0}, {IDs::Param, 1}, {IDs::Item, 0}, {IDs::Take, 1}},
         1,
         0.7,
         0.7,
         0.7,
         false},
        {"volume 0.5 is unity gain",
         {{IDs::Track, 1}, {IDs::FX, -1}, {IDs::Param, 2}},
         2,
         0.5,
         1.0,
         0.5,
         true},
        {"volume above 1 is clamped", {{IDs::Track, 1}, {IDs::FX, -1}}, 2, 1.2, 4.0, 1.0, true},
        {"volume below 0 is clamped", {{IDs::Track, 1}, {IDs::FX, -1}}, 2, -0.5, 0.0, 0.0, true},
        {"volume 0.25", {{IDs::Track, 1}, {IDs::FX, -1}}, 2, 0.25, 0.25, 0.25, true},
        {"pan 0 is full left", {{IDs::Track, 1}, {IDs::FX, -1}}, 3, 0.0, -1.0, 0.0, true},
        {"pan 1 is full right", {{IDs::Track, 1}, {IDs::FX, -1}}, 3, 1.0, 1.0, 1.0, true},
        {"pan 0.5 is centre", {{IDs::Track, 1}, {IDs::FX, -1}}, 3, 0.5, 0.0, 0.5, true},
        {"send volume",
         {{IDs::Track, 0}, {IDs::FX, -1}, {IDs::Sendidx, 0}},
         4,
         0.5,
         1.0,
         0.5,
         true},
        {"send pan",
         {{IDs::Track, 0}, {IDs::FX, -1}, {IDs::Sendidx, 0}},
         5,
         0.25,
         -0.5,
         0.25,
         true},
        {"master as track -1", {{IDs::Track, -1}, {IDs::FX, -1}}, 2, 0.75, 2.25, 0.75, true},
        {"master as the track count", {{IDs::Track, 2}, {IDs::FX, -1}}, 2, 0.25, 0.25, 0.25, true},
        {"master pan as the track count",
         {{IDs::Track, 2}, {IDs::FX, -1}},
         3,
         0.75,
         0.5,
         0.75,
         true},
    };
    // The two arrays are paired by position only, so a case added without its getter must not
    // compile.
    static_assert(std::size(cases) == std::size(reaperValue));

    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        ModulationDestination d;
        init(d, c.props, (K)c.kind);
        EXPECT_EQ(d.writeNormalized(c.written), c.reportsVolumeOrPan);
        EXPECT_NEAR(reaperValue[i](), c.expectedInReaper, 1e-12);
        // A clamped write reads back as the clamped value: 1.2 returns as 1.0 and -0.5 as 0.0.
        EXPECT_NEAR(d.readNormalized(substitute), c.readBack, 1e-12);
    }
}

// Here the values are set behind the destination's back through the API, so the read conversion is
// tested apart from the write conversion. Track and send must give the same result for the same
// REAPER value.
TEST_F(Destinations, VolumeAndPanReadsConvertLikeVolumeRange)
{
    ModulationDestination volume, pan, sendVolume, sendPan;
    init(volume, {{IDs::Track, 1}, {IDs::FX, -1}}, DestinationKind::trackVolume);
    init(pan, {{IDs::Track, 1}, {IDs::FX, -1}}, DestinationKind::trackPan);
    init(sendVolume, {{IDs::Track, 0}, {IDs::FX, -1}, {IDs::Sendidx, 0}},
         DestinationKind::sendVolume);
    init(sendPan, {{IDs::Track, 0}, {IDs::FX, -1}, {IDs::Sendidx, 0}}, DestinationKind::sendPan);

    // 9.0 lies above 4, the gain of a full-scale write; the read still has to agree with
    // volumeRange there.
    for (const double gain : {0.0, 0.25, 1.0, 2.0, 4.0, 9.0})
    {
        SCOPED_TRACE(gain);
        ReaperApi::SetMediaTrackInfo_Value(drums, "D_VOL", gain);
        ReaperApi::SetTrackSendInfo_Value(synth, 0, 0, "D_VOL", gain);
        const double expected = volumeRange.convertTo0to1(gain);
        EXPECT_NEAR(volume.readNormalized(substitute), expected, 1e-12);
        EXPECT_NEAR(sendVolume.readNormalized(substitute), expected, 1e-12);
    }
    EXPECT_DOUBLE_EQ(volumeRange.convertTo0to1(1.0), 0.5);

    // Pan maps from -1..1 to 0..1 as (pan + 1) / 2, so 0.5 becomes 0.75.
    for (const auto& [reaperPan, expected] : {std::pair{-1.0, 0.0}, {0.0, 0.5}, {0.5, 0.75}})
    {
        ReaperApi::SetMediaTrackInfo_Value(drums, "D_PAN", reaperPan);
        ReaperApi::SetTrackSendInfo_Value(synth, 0, 0, "D_PAN", reaperPan);
        EXPECT_DOUBLE_EQ(pan.readNormalized(substitute), expected);
        EXPECT_DOUBLE_EQ(sendPan.readNormalized(substitute), expected);
    }

    // Writes are volumeRange's conversion without its 0.01 snapping.
    for (const double v : {0.1, 0.33, 0.5, 0.9})
    {
        volume.writeNormalized(v);
        EXPECT_NEAR(trackVolume(drums), volumeRange.convertFrom0to1(v), 1e-12);
    }
}

// The stored index still points at an existing effect after the insertion, but at a different one,
// so only the GUID comparison can tell. The destination must then refuse both directions rather
// than touch the wrong effect.
TEST_F(Destinations, AnFxMovedInTheChainIsNeitherReadNorWritten)
{
    ModulationDestination d;
    init(d, {{IDs::Track, 0}, {IDs::FX, 1}, {IDs::Param, 1}}, DestinationKind::fxParameter);
    d.writeNormalized(0.2);

    // A new FX at the top of the chain: index 1 is now SimFilter.
    ASSERT_EQ(ReaperApi::TrackFX_AddByName(synth, "SimFilter", false, -1000), 0);
    // The chain is now new SimFilter, old SimFilter, SimGain. The value at index 1 is kept to show
    // that the write of 0.9 doesn't reach it, while SimGain, now at 2, keeps its earlier 0.2.
    const double filterBefore = ReaperApi::TrackFX_GetParamNormalized(synth, 1, 1);
    EXPECT_EQ(d.readNormalized(substitute), substitute);
    d.writeNormalized(0.9);
    EXPECT_EQ(ReaperApi::TrackFX_GetParamNormalized(synth, 1, 1), filterBefore);
    EXPECT_NEAR(ReaperApi::TrackFX_GetParamNormalized(synth, 2, 1), 0.2, 1e-12);

    // Found again once the index follows the FX.
    d.fxIndex = 2;
    // Correcting the index alone is enough, because the refused accesses left the stored GUID
    // untouched.
    EXPECT_NEAR(d.readNormalized(substitute), 0.2, 1e-12);
}

// The same guard one level up: after a track is inserted, both stored track indices lead to real
// but different tracks.
TEST_F(Destinations, AnotherTrackAtTheIndexIsLeftAlone)
{
    ModulationDestination volume, parameter;
    init(volume, {{IDs::Track, 1}, {IDs::FX, -1}}, DestinationKind::trackVolume);
    init(parameter, {{IDs::Track, 0}, {IDs::FX, 0}, {IDs::Param, 1}}, DestinationKind::fxParameter);

    ReaperApi::InsertTrackAtIndex(0, true); // "Synth" moves to 1, "Drums" to 2
    // Gives the new track a SimFilter at FX 0, so the parameter's track, FX and parameter indices
    // all resolve on it. Nothing but identity can stop the access.
    ReaperApi::TrackFX_AddByName(ReaperApi::GetTrack(nullptr, 0), "SimFilter", false, -1);
    MediaTrack* newTrack = ReaperApi::GetTrack(nullptr, 0);
    const double newFilter = ReaperApi::TrackFX_GetParamNormalized(newTrack, 0, 1);
    const double oldGain = trackVolume(synth);

    EXPECT_EQ(volume.readNormalized(substitute), substitute);
    EXPECT_EQ(parameter.readNormalized(substitute), substitute);
    // A refused volume write returns false, unlike a completed one, so the result says whether a
    // volume or pan was really changed.
    EXPECT_FALSE(volume.writeNormalized(0.9));
    parameter.writeNormalized(0.9);
    EXPECT_EQ(trackVolume(synth), oldGain);
    EXPECT_EQ(ReaperApi::TrackFX_GetParamNormalized(newTrack, 0, 1), newFilter);
    // Synth's own filter isn't written either: the destination doesn't go looking for the track
    // that moved.
    EXPECT_NE(ReaperApi::TrackFX_GetParamNormalized(synth, 0, 1), 0.9);
}

// The read result depends on what is missing. No track at the index gives -1, a missing FX, take,
// item or send gives the caller's substitute, and an unknown kind gives 0 even though its track
// exists.
TEST_F(Destinations, MissingTargetsGiveTheSubstitutesAndWriteNothing)
{
    struct MissingCase
    {
        const char* what;
        Props props;
        std::int32_t kind;
        double expectedRead;
    };
    // Each row breaks one link of the lookup. Take 0 is the "dry" take without effects, and Drums
    // has no send of its own, since the only send starts at Synth.
    const MissingCase cases[] = {
        {"no track behind the index", {{IDs::Track, 7}, {IDs::FX, -1}}, 2, -1.0},
        {"negative track index", {{IDs::Track, -2}, {IDs::FX, -1}}, 3, -1.0},
        {"FX index negative at set-up",
         {{IDs::Track, 0}, {IDs::FX, -1}, {IDs::Param, 0}},
         1,
         substitute},
        {"no FX behind the index", {{IDs::Track, 0}, {IDs::FX, 5}, {IDs::Param, 0}}, 1, substitute},
        {"no such take",
         {{IDs::Track, 1}, {IDs::FX, 0}, {IDs::Param, 0}, {IDs::Item, 0}, {IDs::Take, 4}},
         1,
         substitute},
        {"no such item",
         {{IDs::Track, 1}, {IDs::FX, 0}, {IDs::Param, 0}, {IDs::Item, 3}, {IDs::Take, 1}},
         1,
         substitute},
        {"take without that FX",
         {{IDs::Track, 1}, {IDs::FX, 0}, {IDs::Param, 0}, {IDs::Item, 0}, {IDs::Take, 0}},
         1,
         substitute},
        {"no such send", {{IDs::Track, 0}, {IDs::FX, -1}, {IDs::Sendidx, 3}}, 4, substitute},
        {"no such send for pan",
         {{IDs::Track, 1}, {IDs::FX, -1}, {IDs::Sendidx, 0}},
         5,
         substitute},
        {"unknown kind", {{IDs::Track, 0}, {IDs::FX, -1}}, 9, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The change count is a wider net than the value checks: it must stay the same, so a write
        // to some other place in the project would show up as well.
        const int changesBefore = ReaperApi::GetProjectStateChangeCount(nullptr);
        const double filter = ReaperApi::TrackFX_GetParamNormalized(synth, 0, 0);
        const double takeGain = ReaperApi::TakeFX_GetParamNormalized(take, 0, 0);
        ModulationDestination d;
        init(d, c.props, c.kind);
        EXPECT_EQ(d.readNormalized(substitute), c.expectedRead);
        d.writeNormalized(0.8);
        EXPECT_EQ(ReaperApi::TrackFX_GetParamNormalized(synth, 0, 0), filter);
        EXPECT_EQ(ReaperApi::TakeFX_GetParamNormalized(take, 0, 0), takeGain);
        // Fixed starting values work in every round because no case is allowed to write anything.
        EXPECT_EQ(trackVolume(synth), 1.0);
        EXPECT_EQ(trackVolume(drums), 1.0);
        EXPECT_EQ(trackPan(drums), 0.0);
        EXPECT_EQ(sendInfo("D_VOL"), 1.0);
        EXPECT_EQ(ReaperApi::GetProjectStateChangeCount(nullptr), changesBefore);
    }
}

TEST_F(Destinations, ATrackWithoutItsGuidFunctionIsNotTheStoredOne)
{
    ModulationDestination d;
    init(d, {{IDs::Track, 1}, {IDs::FX, -1}}, DestinationKind::trackVolume);
    // Unbound only after set-up, so the destination holds a real GUID but the current one can't be
    // fetched for comparison. That counts as a mismatch, not as a match: the read gives the
    // substitute and the write of 0.0 leaves the volume at 1.0.
    unbind(reaper_api::index::GetTrackGUID);

    EXPECT_EQ(d.readNormalized(substitute), substitute);
    EXPECT_FALSE(d.writeNormalized(0.0));
    EXPECT_EQ(trackVolume(drums), 1.0);
}
