// A slot's theme on its track's colour and on its nodes and everything
// their links reach, in one undo step; the always-visible mark on the slot
// tracks' visibility.

#include "SlotProject.h"
#include "editing/library/themes/ThemeEditor.h"

namespace
{
// Tests here send a slot's theme or its always-visible mark and follow it into the tree and the
// simulated tracks. The theme's colour is looked up in the editor's table, which the fixture
// fills, and ends up as the track's custom colour; the theme id itself is written to the slot, its
// nodes and the nodes they drive. Undo covers the tree but not the track's colour. This flag is
// the bit REAPER needs in a custom colour for the colour to be in use.
constexpr int colourFlag = 0x1000000;

juce::var themeRecord(const juce::String& colour)
{
    return test_support::object({{"color", colour}});
}
} // namespace

class SlotThemeEvents : public SlotProject
{
protected:
    SlotThemeEvents()
    {
        // Puts the records straight into the editor's table. "unknown" in the test below is
        // deliberately not among them.
        auto& themes = extension.themeEditor->themes;
        themes["ocean"] = themeRecord("#1e90ff");
        themes["bare"] = themeRecord("1e90ff");
        themes["short"] = themeRecord("#1e9");
        themes["odd"] = themeRecord("#1g90ff");
    }

    void theme(const juce::String& slotId, const juce::String& themeId)
    {
        send("SLOT_THEME_CHANGED", test_support::object({{"slotId", slotId}, {"theme", themeId}}));
    }

    void alwaysVisible(const juce::String& slotId, bool visible)
    {
        send("SLOT_VISIBILITY_CHANGED",
             test_support::object({{"slotId", slotId}, {"alwaysVisible", visible}}));
    }

    int colourOf(MediaTrack* track) const
    {
        return (int)ReaperApi::GetMediaTrackInfo_Value(track, "I_CUSTOMCOLOR");
    }
};

// Red sits in the lowest byte. For "ocean" that is 30 + 36864 + 16711680 = 16748574, and the
// flag's 16777216 makes 33525790. Digits are read in pairs, so "#1e9" gives 0x1e, then 9, and
// nothing for blue.
TEST_F(SlotThemeEvents, TheThemesColourBecomesTheTracksCustomColour)
{
    const struct
    {
        const char* theme;
        int colour;
    } cases[] = {
        {"ocean", 33525790}, // 0x1e + 256 * 0x90 + 65536 * 0xff + the flag
        {"bare", 33525790},
        {"unknown", 0x888888 + colourFlag}, // grey
        {"short", 0x1e + 256 * 0x9 + colourFlag},
        {"odd", 0x1 + 256 * 0x90 + 65536 * 0xff + colourFlag}, // "1g": the g is skipped
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.theme);
        // Taken anew in each round, so every theme has to cause a redraw of its own.
        const int redraws = sim.windowAdjustments();
        theme("slot-2", c.theme);
        EXPECT_EQ(slotAt(1)[IDs::theme].toString(), c.theme);
        EXPECT_EQ(colourOf(trackOf(1)), c.colour);
        EXPECT_GT(sim.windowAdjustments(), redraws);
    }
    // 0 means no custom colour was set, as the flag bit is missing too.
    EXPECT_EQ(colourOf(trackOf(0)), 0) << "other slots' tracks keep theirs";
    EXPECT_EQ(page.refreshes.size(), 5);
    EXPECT_EQ(page.refreshes[0], "slotThemeChanged");
}

TEST_F(SlotThemeEvents, ASlotWithoutItsTrackKeepsTheThemeInTheTreeOnly)
{
    page.onRefresh = nullptr; // a refresh would make the slot a new track
    // Deletes the track in REAPER alone; the slot stays in the tree and its GUID no longer leads
    // to a track.
    ReaperApi::DeleteTrack(trackOf(2));
    theme("slot-3", "ocean");
    EXPECT_EQ(slotAt(2)[IDs::theme].toString(), "ocean");
    // Goes through all the tracks left, so a colour put on the wrong one would be noticed.
    for (auto* track : tracks())
        EXPECT_EQ(colourOf(track), 0);
}

TEST_F(SlotThemeEvents, TheSlotsNodesAndWhatTheyDriveTakeTheThemeAndOneUndoRestoresThem)
{
    const auto first = idOf(0);
    // A macro of the slot drives a knob of the slot and an LFO of another
    // slot; a macro of another slot stays as it is.
    auto slotMacro = node("Macro1", "macro-a");
    slotMacro.appendChild(node("Param1", "control-a"), nullptr);
    // The entry's type matches the LFO1 node in slot-2. This link is the sole reason for that node
    // to take the theme.
    slotMacro.appendChild(node("LFO1", "control-b"), nullptr);
    addMember(IDs::Macros, slotMacro, first);
    auto lfo = node("LFO1", "lfo-a");
    lfo.appendChild(juce::ValueTree(IDs::Props), nullptr);
    addMember(IDs::Macros, lfo, "slot-2");
    auto knob = addMember(IDs::Params, node("Param1", "knob-a"), first);
    auto other = addMember(IDs::Macros, node("Macro2", "macro-b"), "slot-3");
    // All four start with the same other theme, so a node that was missed keeps "cyberpunk".
    // Written without the undo manager, this is part of what the undo must restore.
    for (auto n : {slotMacro, lfo, knob, other})
        n.setProperty(IDs::theme, "cyberpunk", nullptr);
    const auto before = xml();

    theme(first, "ocean");

    EXPECT_EQ(slotMacro[IDs::theme].toString(), "ocean");
    // The link entry inside the macro is themed as well, not just the two nodes it connects.
    EXPECT_EQ(slotMacro.getChild(0)[IDs::theme].toString(), "ocean");
    EXPECT_EQ(knob[IDs::theme].toString(), "ocean");
    EXPECT_EQ(lfo[IDs::theme].toString(), "ocean") << "downstream through the link";
    EXPECT_EQ(other[IDs::theme].toString(), "cyberpunk");
    EXPECT_EQ(steps(), juce::StringArray{"Theme Change"});

    undoManager.undo();
    EXPECT_EQ(xml(), before);
    EXPECT_EQ(colourOf(trackOf(0)), 33525790) << "REAPER's colour is not in the history";
}

TEST_F(SlotThemeEvents, InsideARunningBatchTheThemeJoinsTheBatchsStep)
{
    undoManager.beginNewTransaction("Outer");
    // Gives the open transaction a change of its own, so the theme has a step to join.
    slotAt(2).setProperty(IDs::Name, "Pads", &undoManager);
    page.batchInProgress = true;

    theme("slot-2", "ocean");

    // The event must leave the flag set, since the batch was begun outside it and is not its to
    // end.
    EXPECT_TRUE(page.batchInProgress);
    EXPECT_EQ(steps(), juce::StringArray{"Outer"});
    undoManager.undo();
    EXPECT_FALSE(slotAt(1).hasProperty(IDs::theme));
}

TEST_F(SlotThemeEvents, AlwaysVisibleKeepsAnUnselectedSlotsTrackShown)
{
    // The presses build on each other, with the first slot selected throughout: after {2, true}
    // all three tracks show, and clearing slot 1 leaves "101".
    const struct
    {
        int slot;
        bool visible;
        const char* shown;
    } presses[] = {
        {1, true, "110"},  {2, true, "111"},
        {1, false, "101"}, {0, false, "101"}, // the selected slot's track stays
        {2, false, "100"},
    };
    for (const auto& press : presses)
    {
        SCOPED_TRACE(testing::Message() << "slot " << press.slot << " " << press.visible);
        alwaysVisible(idOf(press.slot), press.visible);
        // The mark is stored as the text "1" or "0", not as a bool.
        EXPECT_EQ(slotAt(press.slot)[IDs::AlwaysVisible].toString(), press.visible ? "1" : "0");
        EXPECT_EQ(shownSlotTracks(), press.shown);
    }
    // Each press makes a step of its own, and these steps have no name.
    EXPECT_EQ(steps(), juce::StringArray({"", "", "", "", ""}));
    EXPECT_EQ(page.refreshes.size(), 5);
    EXPECT_EQ(page.refreshes[0], "slotVisibilityChanged");

    const auto before = xml();
    // An unknown id must neither add a mark to the tree nor change which tracks are shown.
    alwaysVisible("slot-none", true);
    EXPECT_EQ(xml(), before);
    EXPECT_EQ(shownSlotTracks(), "100");
}
