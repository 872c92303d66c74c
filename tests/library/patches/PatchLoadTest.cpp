// Loading a patch onto the project: which tracks take its knobs in each load
// mode, the tracks and effects made for them, folder depths and names, the
// drop point on the grid, and what happens when an effect or REAPER's track
// functions are missing.

#include "PatchProject.h"

#include "binding/ScopedUnbind.h"
#include "support/ScopedUserSetting.h"

#include <gtest/gtest.h>

namespace
{
using namespace patch_builder;

// The constructor empties the page's macros after the base fixture has filled them, so a macro
// found in a test came from the patch it loaded. Tracks of the base project stay: indices 0 and 1
// are taken before a test adds its own.
class PatchLoad : public PatchProject
{
protected:
    PatchLoad() { macros().removeAllChildren(nullptr); }

    // The "Track" of each imported knob, in patch order.
    std::vector<int> importedTracks(int knobCount) const
    {
        std::vector<int> result;
        // Relies on a load appending its knobs at the end of Params in patch order, which makes
        // the last `knobCount` children the ones just loaded.
        for (const auto& knob : lastChildren(params(), knobCount))
            result.push_back(static_cast<int>(knob[IDs::Track]));
        return result;
    }
};
} // namespace

// The cases share one project and one page, so each pass rebuilds the tracks, the selection and
// the knob list before the next load.
TEST_F(PatchLoad, LoadModesMapThePatchTracksOntoSelectedOrNewTracks)
{
    struct Case
    {
        const char* name;
        const char* mode;
        std::vector<int> selected;
        int projectTracks;
        std::vector<std::pair<int, int>> knobs; // (track, fx); fx -1: on the track itself
        // The project track each knob must end on, in the order of `knobs`, not of track indices.
        std::vector<int> expected;
        int tracksAfter;
    };
    // In the first case patch tracks 0, 4 and 6 need places: 0 takes selected track 3, 4 takes 8,
    // and 6 finds the selection used up, so a track is inserted at 9 and 10 tracks become 11. With
    // {1, -1} and {4, 0} over the selection 7, 9, patch track 1 uses up the first position
    // although its knob stays on index 1, so patch track 4 gets 9 rather than 7.
    const std::vector<Case> cases{
        {"on-track fills the selection, then inserts after its last",
         "on-track",
         {3, 8},
         10,
         {{0, 0}, {4, 0}, {6, 0}},
         {3, 8, 9},
         11},
        {"below-track inserts after the first selected",
         "below-track",
         {3, 8},
         10,
         {{0, 0}, {4, 0}},
         {4, 5},
         12},
        {"on-track without a selection appends",
         "on-track",
         {},
         10,
         {{2, 0}, {5, 0}},
         {10, 11},
         12},
        {"new-track appends whatever is selected",
         "new-track",
         {3},
         10,
         {{2, 0}, {5, 0}},
         {10, 11},
         12},
        {"below-track without a selection appends", "below-track", {}, 4, {{1, 0}}, {4}, 5},
        {"a track-level knob keeps its index, tracks added up to it",
         "on-track",
         {},
         5,
         {{7, -1}},
         {7},
         8},
        {"the master's volume needs no track", "on-track", {1}, 5, {{-1, -1}}, {-1}, 5},
        {"a track-level track takes a selection position",
         "on-track",
         {7, 9},
         10,
         {{1, -1}, {4, 0}},
         {1, 9},
         10},
        {"an effect on the master is the first planned track",
         "on-track",
         {2},
         4,
         {{-1, 0}, {3, 0}},
         {2, 3},
         5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Deletes from the end so that the indices still to be visited do not shift, and stops at
        // 2 to keep the base project's two tracks.
        for (int i = trackCount() - 1; i >= 2; --i)
            ReaperApi::DeleteTrack(track(i));
        growProjectTo(c.projectTracks);
        selectTracks(c.selected);
        Contents contents;
        // Numbers the knob types from Param1 and afterwards serves as the count of knobs to read
        // back.
        int n = 0;
        for (const auto& [t, fx] : c.knobs)
            contents.knobs.push_back(knob("Param" + juce::String(++n), t, fx));

        ASSERT_TRUE(load(patch(contents), 0, 0, c.mode).wasOk());
        EXPECT_EQ(importedTracks(n), c.expected);
        EXPECT_EQ(trackCount(), c.tracksAfter);
        // Keeps knobs from piling up on the page, where a later case would otherwise load beside
        // those of earlier ones.
        params().removeAllChildren(nullptr);
    }
}

TEST_F(PatchLoad, EachEffectIsAddedOnceToItsMappedTrackInFirstUse)
{
    growProjectTo(5);
    // Patch track 4 comes first here, yet new tracks follow the order of the patch's track
    // indices: 1 becomes 5 and 4 becomes 6.
    auto first = knob("Param1", 4, 0, filterFx);
    auto same = knob("Param2", 4, 0, gainFx); // the pair's first name counts
    auto second = knob("Param3", 4, 2, gainFx);
    auto elsewhere = knob("Param4", 1, 0, gainFx);
    ASSERT_TRUE(load(patchOf({}, {first, same, second, elsewhere}), 0, 0, "new-track").wasOk());

    ASSERT_EQ(trackCount(), 7) << "tracks 1 and 4 of the patch are new at the end";
    EXPECT_EQ(fxNames(track(5)), std::vector<std::string>{gainFx.toStdString()}) << "patch track 1";
    EXPECT_EQ(fxNames(track(6)),
              (std::vector<std::string>{filterFx.toStdString(), gainFx.toStdString()}));
    // The added effect must not open a window of its own during the load.
    EXPECT_EQ(ReaperApi::TrackFX_GetFloatingWindow(track(6), 1), nullptr);

    const auto loadedKnobs = lastChildren(params(), 4);
    // The (track, effect) pair is what identifies an effect: (4, 0) is used by two knobs and
    // becomes (6, 0) for both. Slot 2 of patch track 4 becomes slot 1, because gaps between the
    // recorded slots are closed, and (1, 0) becomes (5, 0).
    const std::vector<std::pair<int, int>> expected{{6, 0}, {6, 0}, {6, 1}, {5, 0}};
    for (size_t i = 0; i < loadedKnobs.size(); ++i)
    {
        EXPECT_EQ(static_cast<int>(loadedKnobs[i][IDs::Track]), expected[i].first) << i;
        EXPECT_EQ(static_cast<int>(loadedKnobs[i][IDs::FX]), expected[i].second) << i;
    }
}

TEST_F(PatchLoad, RecordedNestingAndNamesGoToTheMappedTracks)
{
    growProjectTo(4);
    selectTracks({2, 3});
    // The name is set before the load so that it competes with the recorded "Keys". The cast is
    // needed because the same REAPER function also reads names into its buffer; with `true` it
    // sets the name.
    ReaperApi::GetSetMediaTrackInfo_String(track(2), "P_NAME", const_cast<char*>("Bass"), true);
    Contents contents;
    contents.knobs = {knob("Param1", 10, 0), knob("Param2", 11, 0), knob("Param3", 12, 0)};
    contents.tracks = {trackInfo(10, 2, "Keys"), trackInfo(11, 3, "Pad"), trackInfo(12, 3, "")};

    ASSERT_TRUE(load(patch(contents), 0, 0, "on-track").wasOk());
    ASSERT_EQ(trackCount(), 5) << "tracks 2 and 3 take the first two, one is inserted at 4";
    // REAPER stores the depth as a change, not a level: each value is the next track's level minus
    // its own. Levels 0, 1, 1 therefore give 1 (opens a folder), 0, and -1 for the last track,
    // which closes the folder again.
    EXPECT_EQ(info(track(2), "I_FOLDERDEPTH"), 1.0) << "levels 2, 3, 3 become 0, 1, 1";
    EXPECT_EQ(info(track(3), "I_FOLDERDEPTH"), 0.0);
    EXPECT_EQ(info(track(4), "I_FOLDERDEPTH"), -1.0);
    EXPECT_EQ(name(track(2)), "Bass") << "a named track keeps its name";
    EXPECT_EQ(name(track(3)), "Pad");
    EXPECT_EQ(name(track(4)), "") << "an empty recorded name renames nothing";
}

// One record has no other level to be compared with, so its level 4 says nothing about folders.
// The name is still applied, since the track has none.
TEST_F(PatchLoad, ASingleTrackRecordLeavesTheFolderDepth)
{
    growProjectTo(3);
    // A value other than 0, so that a load which reset the depth would be noticed.
    setInfo(track(2), "I_FOLDERDEPTH", 1);
    selectTracks({2});
    Contents contents;
    contents.knobs = {knob("Param1", 0, 0)};
    contents.tracks = {trackInfo(0, 4, "Keys")};
    ASSERT_TRUE(load(patch(contents)).wasOk());
    EXPECT_EQ(info(track(2), "I_FOLDERDEPTH"), 1.0);
    EXPECT_EQ(name(track(2)), "Keys");
}

TEST_F(PatchLoad, TheDropPointIsRoundedDownToTheGrid)
{
    struct Case
    {
        const char* smallGrid;
        int dropX, dropY, expectedX, expectedY;
    };
    // Rounding goes toward negative infinity, not toward zero: with the setting "0", 399 falls to
    // 200 and -1 to -200; with "1", -3 falls to -10.
    for (const auto& c : {Case{"0", 250, 399, 200, 200}, Case{"0", -150, -1, -200, -200},
                          Case{"1", 257, -3, 250, -10}})
    {
        SCOPED_TRACE(juce::String(c.dropX) + "," + juce::String(c.dropY));
        ScopedUserSetting grid("global.smallGrid", c.smallGrid);
        Contents contents;
        // The origin equals the macro's own position, so the macro's offset is zero and it must
        // land exactly on the rounded drop point.
        contents.originX = 40;
        contents.originY = 60;
        contents.macros = {at(copy("Macro1", "macro-a"), 40, 60)};
        ASSERT_TRUE(load(patch(contents), c.dropX, c.dropY).wasOk());
        // Macros of earlier passes stay on the page, so the one just loaded is the last child.
        const auto loadedMacro = macros().getChild(macros().getNumChildren() - 1);
        EXPECT_EQ(static_cast<int>(loadedMacro[IDs::X]), c.expectedX);
        EXPECT_EQ(static_cast<int>(loadedMacro[IDs::Y]), c.expectedY);
    }
}

// Index 7 in the load mode cases makes the project grow up to it. An index of 1000000 must not: 3
// tracks become 4, and the knob is moved to the new last track, index 3.
TEST_F(PatchLoad, AHugeTrackIndexOfATrackLevelKnobAddsOneTrack)
{
    growProjectTo(3);
    ASSERT_TRUE(load(patchOf({}, {knob("Param1", 1000000, -1)}), 0, 0, "new-track").wasOk());
    EXPECT_EQ(trackCount(), 4);
    EXPECT_EQ(static_cast<int>(params().getChild(params().getNumChildren() - 1)[IDs::Track]), 3);
}

TEST_F(PatchLoad, KnobsOfAnEffectThatCannotBeAddedAreLeftOutAndTheirLinksUnassigned)
{
    growProjectTo(3);
    Contents contents;
    // Three entries form two links: "control-a" leads only to a knob that will be left out, while
    // "control-b" leads to one that is kept (Param2) and one that is not (Param3).
    auto copiedMacro = copy("Macro4", "macro-a");
    copiedMacro.appendChild(entry("Param1", "control-a"),
                            nullptr); // toward the missing effect only
    copiedMacro.appendChild(entry("Param2", "control-b"), nullptr); // one link toward both
    copiedMacro.appendChild(entry("Param3", "control-b"), nullptr);
    contents.macros = {copiedMacro};
    contents.knobs = {knob("Param1", 0, 0, "VST3: NotInstalled (Nobody)"),
                      knob("Param2", 0, 1, filterFx),
                      knob("Param3", 0, 2, "VST3: NotInstalled (Nobody)")};

    ASSERT_TRUE(load(patch(contents), 0, 0, "new-track").wasOk());
    ASSERT_EQ(trackCount(), 4);
    EXPECT_EQ(fxNames(track(3)), std::vector<std::string>{filterFx.toStdString()});
    ASSERT_EQ(params().getNumChildren(), 1) << "only the knob whose effect was added";
    const auto imported = params().getChild(0);
    // Recorded in slot 1, but the effect before it was never added, so it lands in slot 0.
    EXPECT_EQ(static_cast<int>(imported[IDs::FX]), 0);

    const auto node = macros().getChild(0);
    // "control-a" lost its only target and stays as an UnAssigned entry with its text cleared.
    // "control-b" still has a target, so its entry toward Param3 disappears without a placeholder,
    // leaving two children of three.
    ASSERT_EQ(node.getNumChildren(), 2);
    EXPECT_EQ(node.getChild(0).getType().toString(), "UnAssigned");
    EXPECT_EQ(node.getChild(0)[IDs::Text].toString(), "");
    // An entry's type names the knob it leads to, so it must match whatever type the knob has on
    // the page after loading.
    EXPECT_EQ(node.getChild(1).getType(), imported.getType());
    // The whole console is compared, so the effect missing in two slots must be reported only
    // once.
    EXPECT_EQ(sim.console(), "[Quorvel] Patch: the effect \"VST3: NotInstalled (Nobody)\" "
                             "could not be added; its knobs were left out.\n");
}

TEST_F(PatchLoad, WithoutReapersTrackFunctionsNothingIsMadeAndEffectKnobsAreLeftOut)
{
    // InsertTrackAtIndex is unbound until the end of the test, so growProjectTo may only ask for
    // the two tracks that already exist; a higher count would need that function.
    ScopedUnbind noInsert(reaper_api::index::InsertTrackAtIndex);
    growProjectTo(2);
    Contents contents;
    // One knob on an effect and one on a track itself, beyond the project's end: the first is
    // dropped, the second is kept even though track 7 cannot be made.
    contents.knobs = {knob("Param1", 0, 0), knob("Param2", 7, -1)};
    contents.tracks = {trackInfo(0, 0, "Keys")};
    ASSERT_TRUE(load(patch(contents), 0, 0, "new-track").wasOk());

    EXPECT_EQ(trackCount(), 2);
    // Still just the filter that the base project put there; the patch's effect must not fall back
    // to the project's own track 0.
    EXPECT_EQ(fxNames(track(0)).size(), 1u);
    ASSERT_EQ(params().getNumChildren(), 1);
    EXPECT_EQ(static_cast<int>(params().getChild(0)[IDs::Track]), 7) << "keeps the patch's track";
    EXPECT_EQ(name(track(0)), "Synth");
    EXPECT_TRUE(juce::String(sim.console()).contains("knobs on effects were left out"));
}
