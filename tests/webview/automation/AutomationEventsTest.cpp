// Automation modes per slot track, and the bypass, lane and points of the
// envelope of a carrier's value slider, edited through its state chunk in
// the simulated REAPER.

#include "support/PageEventProject.h"

#include "foundation/shared/Identifiers.h"
#include "extension/slots/AutomationModes.h"

#include <functional>

namespace
{
int modeOf(MediaTrack* track)
{
    return ReaperApi::GetTrackAutomationMode(track);
}

// A plain substring search. The chunk tests start the part with a newline, so that only a line
// that begins with ACT or VIS can match, not the same letters further inside a line.
bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}
} // namespace

TEST(AutomationModes, ModeTextsGiveREAPERsTrackModes)
{
    // The match is exact: another case, a trailing space, an unknown word and the empty text all
    // give 0, the same mode as trim_read. Only none gives a negative mode.
    const struct
    {
        const char* text;
        int mode;
    } cases[] = {
        {"none", -1}, {"trim_read", 0}, {"read", 1},          {"touch", 2},
        {"write", 3}, {"latch", 4},     {"latch_preview", 5}, {"", 0},
        {"Touch", 0}, {"latch ", 0},    {"bogus", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reaperAutomationMode(c.text), c.mode) << '"' << c.text << '"';
}

class AutomationModeEvents : public PageEventProject
{
protected:
    AutomationModeEvents()
    {
        addHostAndSlot();
        secondSlot = addSlot("Slot2", "slot-2");
        secondTrack = trackNamed("Slot2");
        // Three tracks of the user's above the plug-in's.
        for (const char* name : {"Drums", "Bass", "Pad"})
            sim.addTrack(name);
        // ReorderSelectedTracks moves whatever is selected, so the selection is first cut down to
        // the host track and then widened by the two slots' tracks. The track count as target puts
        // them last: Host at index 3, Slot1 at 4 and Slot2 at 5. A place below the host (1 or 2)
        // taken for a project index would hit Bass or Pad.
        ReaperApi::SetOnlyTrackSelected(hostTrack);
        ReaperApi::SetTrackSelected(slotTrack, true);
        ReaperApi::SetTrackSelected(secondTrack, true);
        ReaperApi::ReorderSelectedTracks(ReaperApi::CountTracks(nullptr), 0);
        extension.scanProject();
        macro = addNode("Macro1", "macro-1");
        other = addNode("Macro2", "macro-2");
        // The mode event names a node, and this property leads from the node to the slot whose
        // mode is stored: macro-2 to Slot2, while macro-1 keeps the slot addNode gave it.
        other.setProperty(IDs::selected_slot, "slot-2", nullptr);
    }

    void change(const juce::String& id, const juce::String& mode)
    {
        sendFor("MACRO_AUTOMATION_CHANGED", id, "mode", mode);
    }

    juce::ValueTree secondSlot, macro, other;
    MediaTrack* secondTrack = nullptr;
};

TEST_F(AutomationModeEvents, EachSlotsModeGoesToTheTrackItsPlaceBelowTheHostTrackNames)
{
    ASSERT_EQ(names(),
              (std::vector<std::string>{"Drums", "Bass", "Pad", "Host", "Slot1", "Slot2"}));
    const int host = indexOf(hostTrack);
    change("macro-1", "touch");
    change("macro-2", "latch");

    EXPECT_EQ(slot[IDs::Automation].toString(), "touch");
    EXPECT_EQ(secondSlot[IDs::Automation].toString(), "latch");
    EXPECT_EQ(modeOf(track(host + 1)), 2);
    EXPECT_EQ(modeOf(track(host + 2)), 4);
    EXPECT_EQ(steps(), juce::StringArray({"Automation Mode Change", "Automation Mode Change"}));
    EXPECT_EQ(page.refreshes,
              juce::StringArray({"macroAutomationChanged", "macroAutomationChanged"}));

    // Undo takes the slot's mode back; the modes applied again after it put
    // the track back to trim/read.
    const auto before = extension.rootTree.toXmlString();
    change("macro-2", "write");
    EXPECT_EQ(modeOf(secondTrack), 3);
    // This goes straight to the undo manager, so the modes are applied by hand afterwards: the
    // slot's text is latch again and the track goes from 3 to 4.
    undoManager.undo();
    EXPECT_EQ(extension.rootTree.toXmlString(), before);
    applyAutomationModes(extension);
    EXPECT_EQ(modeOf(secondTrack), 4);
}

TEST_F(AutomationModeEvents, ATextOutsideTheTableIsStoredAndSetsTrimRead)
{
    // Starts at write, so that the 0 expected below has to come from the event.
    ReaperApi::SetTrackAutomationMode(slotTrack, 3);
    change("macro-1", "sideways");
    EXPECT_EQ(slot[IDs::Automation].toString(), "sideways");
    EXPECT_EQ(modeOf(slotTrack), 0);
}

TEST_F(AutomationModeEvents, WithoutTheHostTrackTheModeIsOnlyStored)
{
    sim.renameFx(hostTrack, 0, "VST3: Other (Vendor)");
    extension.scanProject();
    // Set after the scan, and to a value that neither touch (2) nor an unknown text (0) would
    // give, so a 1 at the end means the event left the track alone.
    ReaperApi::SetTrackAutomationMode(slotTrack, 1);
    change("macro-1", "touch");
    EXPECT_EQ(slot[IDs::Automation].toString(), "touch");
    EXPECT_EQ(modeOf(slotTrack), 1);
    EXPECT_EQ(steps(), juce::StringArray{"Automation Mode Change"});
}

TEST_F(AutomationModeEvents, ANodeWithoutASlotStoresNothingButStillAppliesAndRefreshes)
{
    // Put into the tree without undo and without telling the track, so mode 3 on it shows that the
    // events applied the slots' modes. It also leaves canUndo to speak for the two events alone.
    slot.setProperty(IDs::Automation, "write", nullptr);
    other.removeProperty(IDs::selected_slot, nullptr);
    change("macro-2", "touch");
    change("macro-none", "touch");
    EXPECT_FALSE(undoManager.canUndo());
    EXPECT_EQ(modeOf(slotTrack), 3) << "the other slots' modes are applied all the same";
    EXPECT_EQ(page.refreshes.size(), 2);
}

class AutomationEnvelopeEvents : public PageEventProject
{
protected:
    AutomationEnvelopeEvents()
    {
        addHostAndSlot();
        macro = addNode("Macro1", "macro-1");
        carrier = &addCarrier(macro);
    }

    // Looked up afresh on each call, so a test also sees an envelope that a handler made; without
    // create it is null while there is none.
    TrackEnvelope* envelope(bool create = false) const { return valueEnvelope(*carrier, create); }
    // Passes the envelope on without a null check: a test creates it or asserts it first.
    std::string chunk() const { return chunkOf(envelope()); }

    juce::ValueTree macro;
    ParamLinkJSFX* carrier = nullptr;
};

TEST_F(AutomationEnvelopeEvents, BypassSwitchesTheEnvelopesActLineAndStoresTheFlagInTheTree)
{
    envelope(true);
    ASSERT_TRUE(contains(chunk(), "\nACT 1"));

    // The flag and the line run opposite ways: bypassed true stores 1 and turns ACT 1 into ACT 0.
    sendFor("MACRO_AUTOMATION_BYPASS_CHANGED", "macro-1", "bypassed", true);
    EXPECT_TRUE(contains(chunk(), "\nACT 0"));
    EXPECT_EQ(macro[IDs::AutomationBypassed].toString(), "1");

    sendFor("MACRO_AUTOMATION_BYPASS_CHANGED", "macro-1", "bypassed", false);
    EXPECT_TRUE(contains(chunk(), "\nACT 1"));
    EXPECT_EQ(macro[IDs::AutomationBypassed].toString(), "0");

    // Two unnamed steps, one for each event, so the undo below takes back the second alone: the
    // flag goes from 0 to 1 and the line from ACT 1 to ACT 0.
    EXPECT_EQ(steps(), juce::StringArray({"", ""}));
    EXPECT_EQ(page.refreshes,
              juce::StringArray({"macroAutomationBypassChanged", "macroAutomationBypassChanged"}));
    // The page's undo gives the envelope its bypass back with the node's.
    send("REQUEST_UNDO", test_support::object({}));
    EXPECT_EQ(macro[IDs::AutomationBypassed].toString(), "1");
    EXPECT_TRUE(contains(chunk(), "\nACT 0"));
}

TEST_F(AutomationEnvelopeEvents, BypassWithoutAnEnvelopeCreatesNoneAndStillStoresTheFlag)
{
    sendFor("MACRO_AUTOMATION_BYPASS_CHANGED", "macro-1", "bypassed", true);
    EXPECT_EQ(envelope(), nullptr);
    EXPECT_EQ(macro[IDs::AutomationBypassed].toString(), "1");
    EXPECT_EQ(page.refreshes.size(), 1);
}

TEST_F(AutomationEnvelopeEvents, ShowingTheLaneCreatesTheEnvelopeHidingItNever)
{
    sendFor("MACRO_AUTOMATION_LANE_VISIBLE", "macro-1", "visible", false);
    EXPECT_EQ(envelope(), nullptr);

    sendFor("MACRO_AUTOMATION_LANE_VISIBLE", "macro-1", "visible", true);
    ASSERT_NE(envelope(), nullptr);
    EXPECT_TRUE(contains(chunk(), "\nVIS 1"));

    sendFor("MACRO_AUTOMATION_LANE_VISIBLE", "macro-1", "visible", false);
    EXPECT_TRUE(contains(chunk(), "\nVIS 0"));
    sendFor("MACRO_AUTOMATION_LANE_VISIBLE", "macro-1", "visible", true);
    EXPECT_TRUE(contains(chunk(), "\nVIS 1"));

    EXPECT_FALSE(undoManager.canUndo());
    EXPECT_TRUE(page.refreshes.isEmpty());
}

TEST_F(AutomationEnvelopeEvents, ClearDeletesThePointsAndHidesTheLaneOnlyWhenThereArePoints)
{
    auto* lane = envelope(true);
    // Only the difference from this count matters, so whatever the setup added to it is left out:
    // no change after the clear without points, one more after the clear that removes three.
    const int redraws = sim.windowAdjustments();
    sendFor("MACRO_AUTOMATION_CLEAR", "macro-1");
    EXPECT_TRUE(contains(chunk(), "\nVIS 1")) << "no points: left alone";
    EXPECT_EQ(sim.windowAdjustments(), redraws);

    addPoints(lane, 3);
    ASSERT_EQ(ReaperApi::CountEnvelopePoints(lane), 3);
    sendFor("MACRO_AUTOMATION_CLEAR", "macro-1");
    EXPECT_EQ(ReaperApi::CountEnvelopePoints(lane), 0);
    EXPECT_TRUE(contains(chunk(), "\nVIS 0"));
    EXPECT_EQ(sim.windowAdjustments(), redraws + 1);
    EXPECT_FALSE(undoManager.canUndo());
    EXPECT_TRUE(page.refreshes.isEmpty());
}

// Envelopes the handlers must leave alone, and carriers they cannot reach.
TEST_F(AutomationEnvelopeEvents, MidiEnvelopesAndUnreachableCarriersAreLeftAlone)
{
    using Setup = std::function<TrackEnvelope*(int fx)>;
    const struct
    {
        const char* what;
        Setup setup; // the envelope to watch, if any
    } cases[] = {
        {"a name with MIDI",
         [this](int fx)
         {
             sim.renameFx(slotTrack, fx, "MIDI carrier");
             return envelope(true);
         }},
        {"a name with midi in lower case",
         [this](int fx)
         {
             sim.renameFx(slotTrack, fx, "carrier for midi");
             return envelope(true);
         }},
        {"a name with Midi",
         [this](int fx)
         {
             sim.renameFx(slotTrack, fx, "Midi carrier");
             return envelope(true);
         }},
        {"the carrier's effect is gone",
         [this](int fx)
         {
             // The effect goes while the extension keeps its carrier; the next case is the
             // reverse, with the effect left on the track.
             ReaperApi::TrackFX_Delete(slotTrack, fx);
             return nullptr;
         }},
        {"no carrier for the node",
         [this](int)
         {
             extension.carriers.clear();
             return nullptr;
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        extension.carriers.clear();
        // A fresh carrier for each case, so the effect renamed or deleted in the case before plays
        // no part; the pointer is set again because the list was just emptied.
        carrier = &addCarrier(macro);
        const int fxBefore = ReaperApi::TrackFX_GetCount(slotTrack);
        auto* watched = c.setup(fxOf(*carrier));
        // Points are added before the chunk is saved, so that the clear event would have something
        // to delete.
        if (watched != nullptr)
            addPoints(watched, 2);
        const auto before = watched != nullptr ? chunkOf(watched) : std::string();

        sendFor("MACRO_AUTOMATION_BYPASS_CHANGED", "macro-1", "bypassed", true);
        sendFor("MACRO_AUTOMATION_LANE_VISIBLE", "macro-1", "visible", false);
        sendFor("MACRO_AUTOMATION_CLEAR", "macro-1");
        sendFor("MACRO_AUTOMATION_LANE_VISIBLE", "macro-1", "visible", true);

        if (watched != nullptr)
        {
            EXPECT_EQ(chunkOf(watched), before);
        }
        // Not an equality: the case that deletes the carrier's effect ends with one effect fewer
        // than was counted before its setup.
        EXPECT_LE(ReaperApi::TrackFX_GetCount(slotTrack), fxBefore) << "no effect added";
        EXPECT_EQ(macro[IDs::AutomationBypassed].toString(), "1") << "stored all the same";
    }
}
