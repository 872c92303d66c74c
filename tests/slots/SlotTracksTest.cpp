// Slot tracks on a simulated project: created below the host track, named,
// coloured, put in order, shown by selection, MIDI routed; and always found
// by their GUID.

#include "support/SimulatedProject.h"

#include "extension/instance/Extension.h"
#include "extension/slots/SlotTrackVisibility.h"
#include "extension/slots/SlotTree.h"
#include "foundation/shared/Identifiers.h"
#include "editing/library/themes/ThemeEditor.h"
#include "support/StateTrees.h"

#include <memory>

namespace
{
constexpr int customColour = 0x1000000;

juce::var themeWithColour(const char* colour)
{
    auto* record = new juce::DynamicObject();
    if (colour != nullptr)
        record->setProperty("color", colour);
    return juce::var(record);
}
} // namespace

class SlotTracks : public SimulatedProject
{
protected:
    SlotTracks()
    {
        extension.project = sim.currentProject();
        extension.themeEditor->themes.clear();
    }

    juce::ValueTree slots() const { return slot_tree::slotsOf(extension.rootTree); }
    juce::ValueTree slot(int index) const { return slots().getChild(index); }
    void addSlots(int count)
    {
        for (int i = 0; i < count; ++i)
            extension.createSlot();
    }
    // Gives the slot an existing track.
    void bindSlot(int index, MediaTrack* t)
    {
        slot(index).setProperty(IDs::TrackGUID, trackGuidHex(t), nullptr);
    }
    MediaTrack* addHost(const std::string& trackName, int hostedId = 1)
    {
        MediaTrack* t = sim.addTrack(trackName);
        sim.addHostedFx(t, pluginFxName, hostedId);
        return t;
    }
    std::vector<MediaTrack*> sendDestinations(MediaTrack* source) const
    {
        std::vector<MediaTrack*> result;
        for (int k = 0; k < ReaperApi::GetTrackNumSends(source, 0); ++k)
            result.push_back(static_cast<MediaTrack*>(
                ReaperApi::GetSetTrackSendInfo(source, 0, k, "P_DESTTRACK", nullptr)));
        return result;
    }

    Extension extension;
};

TEST_F(SlotTracks, MissingSlotTracksAreCreatedBelowTheHostNamedColouredAndRouted)
{
    MediaTrack* drums = sim.addTrack("Drums");
    MediaTrack* host = addHost("Host");
    sim.addTrack("Bass");
    addSlots(2);
    extension.themeEditor->themes["cyberpunk"] = themeWithColour(nullptr);
    extension.themeEditor->themes["ocean"] = themeWithColour("#00ff80");
    slot(1).setProperty(IDs::theme, "ocean", nullptr);
    slot(2).setProperty(IDs::theme, "no-such-theme", nullptr);
    slot(2).removeProperty(IDs::Name, nullptr);
    ReaperApi::SetTrackSelected(drums, true);

    extension.scanProject();
    extension.ensureSlotTracks();

    EXPECT_EQ(names(),
              std::vector<std::string>({"Drums", "Host", "Slot1", "Slot2", "Slot 3", "Bass"}));
    const int colours[] = {0, 255 * 256 + 128 * 65536 + customColour,
                           136 + 136 * 256 + 136 * 65536 + customColour};
    const auto log = sim.commandsRun();
    ASSERT_EQ(log.size(), 3u);
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        MediaTrack* slotTrack = track(2 + k);
        EXPECT_EQ(slot(k)[IDs::TrackGUID].toString().toStdString(), guidOf(slotTrack));
        EXPECT_EQ(info(slotTrack, "I_CUSTOMCOLOR"), colours[k]) << "no colour without one";
        EXPECT_EQ(log[static_cast<size_t>(k)].command, 41588);
        EXPECT_EQ(log[static_cast<size_t>(k)].selectedTracks,
                  std::vector<MediaTrack*>({drums, slotTrack}))
            << "run on the new track, the user's selection kept";
        EXPECT_EQ(info(slotTrack, "I_SELECTED"), 0.0);
    }
    EXPECT_EQ(info(drums, "I_SELECTED"), 1.0);

    EXPECT_EQ(info(host, "I_RECINPUT"), 6112);
    EXPECT_EQ(info(host, "I_RECARM"), 1);
    EXPECT_EQ(info(host, "I_RECMON"), 1);
    EXPECT_EQ(sendDestinations(host), std::vector<MediaTrack*>({track(2), track(3), track(4)}));
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(ReaperApi::GetTrackSendInfo_Value(host, 0, k, "I_SRCCHAN"), -1);
        EXPECT_EQ(ReaperApi::GetTrackSendInfo_Value(host, 0, k, "I_MIDIFLAGS"), 0);
    }

    ASSERT_EQ(extension.projectScan.size(), 7u) << "rescanned: six tracks and the master";
    EXPECT_EQ(extension.projectScan[4].guid.toStdString(), guidOf(track(4)));

    extension.ensureSlotTracks();
    EXPECT_EQ(trackCount(), 6) << "complete slots get no second track";
    EXPECT_EQ(sendDestinations(host).size(), 3u);
}

TEST_F(SlotTracks, ASlotWhoseTrackWasDeletedGetsANewOneInItsPlace)
{
    addHost("Host");
    addSlots(2);
    extension.scanProject();
    extension.ensureSlotTracks();
    const auto oldGuid = slot(1)[IDs::TrackGUID].toString();
    ReaperApi::DeleteTrack(track(2));
    sim.addTrack("Vocals");

    extension.scanProject();
    extension.ensureSlotTracks();

    EXPECT_EQ(names(), std::vector<std::string>({"Host", "Slot1", "Slot2", "Slot3", "Vocals"}));
    EXPECT_NE(slot(1)[IDs::TrackGUID].toString(), oldGuid);
    EXPECT_EQ(slot(1)[IDs::TrackGUID].toString().toStdString(), guidOf(track(2)));
}

// A state loaded into another project names its knobs' tracks by the indices
// of the project it was saved in, where its slot track stood below the host
// track. The slot track made for it here comes in above those tracks: a knob
// addressed by its indices alone moves down with its track, one its identity
// finds gets the indices that lead to it now, and the host track above and
// the master track keep theirs.
TEST_F(SlotTracks, KnobsByTheirIndicesFollowTheTracksASlotTrackCameInAbove)
{
    addHost("Host");
    sim.addTrack("Pad");
    MediaTrack* drums = sim.addTrack("Drums");
    addSlots(1); // two slots, neither with its track
    const juce::String nowhere = "0123456789ABCDEF0123456789ABCDEF";
    struct Case
    {
        const char* label;
        std::vector<std::pair<juce::Identifier, juce::var>> properties;
        int track; // after the slot tracks came in
    };
    const Case cases[] = {
        {"no identity", {{IDs::Track, 1}, {IDs::FX, 0}, {IDs::Param, 0}}, 3},
        {"an identity naming nothing here",
         {{IDs::Track, 2},
          {IDs::FX, 0},
          {IDs::Param, 0},
          {IDs::TrackGUID, nowhere},
          {IDs::FXGUID, nowhere}},
         4},
        {"found by its identity",
         {{IDs::Track, 1}, {IDs::FX, -1}, {IDs::Param, 0}, {IDs::TrackGUID, trackGuidHex(drums)}},
         4},
        {"on the host track", {{IDs::Track, 0}, {IDs::FX, -1}, {IDs::Param, 0}}, 0},
        {"on the master track as -1", {{IDs::Track, -1}, {IDs::FX, -1}, {IDs::Param, 0}}, -1},
        {"on the master track as the track count",
         {{IDs::Track, 3}, {IDs::FX, -1}, {IDs::Param, 0}},
         5},
    };
    std::vector<juce::ValueTree> knobs;
    for (const auto& c : cases)
    {
        knobs.push_back(state_trees::knob(static_cast<int>(knobs.size()) + 1, {}));
        for (const auto& [name, value] : c.properties)
            knobs.back().setProperty(name, value, nullptr);
        extension.paramsTree.appendChild(knobs.back(), nullptr);
    }

    extension.scanProject();
    extension.ensureSlotTracks();

    ASSERT_EQ(names(), std::vector<std::string>({"Host", "Slot1", "Slot2", "Pad", "Drums"}));
    for (size_t i = 0; i < knobs.size(); ++i)
        EXPECT_EQ(static_cast<int>(knobs[i][IDs::Track]), cases[i].track) << cases[i].label;
}

// A host on the master track puts the slot tracks at the project's end:
// they must be found there, not made again at every call.
TEST_F(SlotTracks, SlotTracksOfAHostOnTheMasterAreCreatedOnce)
{
    sim.addTrack("Drums");
    sim.addHostedFx(ReaperApi::GetMasterTrack(nullptr), pluginFxName, 1);

    extension.scanProject();
    extension.ensureSlotTracks();
    extension.scanProject();
    extension.ensureSlotTracks();

    EXPECT_EQ(names(), std::vector<std::string>({"Drums", "Slot1"}));
    EXPECT_EQ(slot(0)[IDs::TrackGUID].toString().toStdString(), guidOf(track(1)));
}

TEST_F(SlotTracks, OrderPutsTheHostFirstPinnedWithTheSlotTracksBelowIt)
{
    addSlots(1);
    MediaTrack* first = sim.addTrack("S1");
    sim.addTrack("U1");
    MediaTrack* u2 = sim.addTrack("U2");
    addHost("Host");
    sim.addTrack("U3");
    MediaTrack* second = sim.addTrack("S2");
    bindSlot(0, first);
    bindSlot(1, second);
    ReaperApi::SetTrackSelected(u2, true);
    ReaperApi::GetSetProjectInfo(nullptr, "PROJECT_TCP_UI_FLAGS", 5, true);

    extension.scanProject();
    extension.syncSlotTrackOrder();

    EXPECT_EQ(names(), std::vector<std::string>({"Host", "S1", "S2", "U1", "U2", "U3"}));
    EXPECT_EQ(ReaperApi::CountSelectedTracks(nullptr), 0);
    EXPECT_EQ(info(track(0), "B_TCPPIN"), 1.0);
    EXPECT_EQ(ReaperApi::GetSetProjectInfo(nullptr, "PROJECT_TCP_UI_FLAGS", 0, false), 4.0);
    EXPECT_EQ(extension.projectScan[0].name, "Host") << "rescanned after moving";

    // In order already: nothing moves and the selection stays, yet the host
    // is pinned and the flag cleared again.
    ReaperApi::SetTrackSelected(u2, true);
    setInfo(track(0), "B_TCPPIN", 0);
    ReaperApi::GetSetProjectInfo(nullptr, "PROJECT_TCP_UI_FLAGS", 1, true);
    extension.syncSlotTrackOrder();
    EXPECT_EQ(names(), std::vector<std::string>({"Host", "S1", "S2", "U1", "U2", "U3"}));
    EXPECT_EQ(info(u2, "I_SELECTED"), 1.0);
    EXPECT_EQ(info(track(0), "B_TCPPIN"), 1.0);
    EXPECT_EQ(ReaperApi::GetSetProjectInfo(nullptr, "PROJECT_TCP_UI_FLAGS", 0, false), 0.0);
}

TEST_F(SlotTracks, OnlyTheSelectedAndAlwaysVisibleSlotTracksAreShown)
{
    MediaTrack* host = addHost("Host");
    addSlots(2);
    extension.scanProject();
    extension.ensureSlotTracks();
    setInfo(host, "B_SHOWINTCP", 0);
    slot(1).setProperty(IDs::AlwaysVisible, true, nullptr);
    const auto selected = slot(0)[IDs::id].toString();
    const int adjustments = sim.windowAdjustments();

    updateSlotTrackVisibility(extension.rootTree, selected);

    const double shown[] = {1, 1, 0};
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(info(track(1 + k), "B_SHOWINTCP"), shown[k]);
        EXPECT_EQ(info(track(1 + k), "B_SHOWINMIXER"), shown[k]);
    }
    EXPECT_EQ(info(host, "B_SHOWINTCP"), 0.0) << "the host track is left alone";
    EXPECT_EQ(sim.windowAdjustments(), adjustments + 1);

    // Selecting the third slot: its track shows, the first one's hides.
    updateSlotTrackVisibility(extension.rootTree, slot(2)[IDs::id].toString());
    EXPECT_EQ(info(track(1), "B_SHOWINMIXER"), 0.0);
    EXPECT_EQ(info(track(2), "B_SHOWINMIXER"), 1.0);
    EXPECT_EQ(info(track(3), "B_SHOWINMIXER"), 1.0);
}

TEST_F(SlotTracks, HostInputIsSetOnlyWhenItTakesNoMidiYet)
{
    struct Case
    {
        double input, arm, monitoring;      // as the user left them
        double wantInput, wantArm, wantMon; // after routing
    };
    const Case cases[] = {
        {-1, 0, 0, 6112, 1, 1},                // no input
        {0, 0, 2, 6112, 1, 1},                 // audio input 1
        {4096 + 2 * 32 + 1, 0, 0, 4161, 0, 0}, // one MIDI device, channel 1, not armed
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.input);
        ReaperApi::DeleteTrack(track(0));
        MediaTrack* host = addHost("Host");
        setInfo(host, "I_RECINPUT", c.input);
        setInfo(host, "I_RECARM", c.arm);
        setInfo(host, "I_RECMON", c.monitoring);
        extension.scanProject();
        extension.ensureMidiRouting();
        EXPECT_EQ(info(host, "I_RECINPUT"), c.wantInput);
        EXPECT_EQ(info(host, "I_RECARM"), c.wantArm);
        EXPECT_EQ(info(host, "I_RECMON"), c.wantMon);
    }
}

TEST_F(SlotTracks, EachLiveSlotTrackGetsOneSendFromTheHost)
{
    MediaTrack* host = addHost("Host");
    addSlots(2);
    MediaTrack* audioFed = sim.addTrack("A");
    MediaTrack* plain = sim.addTrack("B");
    MediaTrack* gone = sim.addTrack("C");
    bindSlot(0, audioFed);
    bindSlot(1, plain);
    bindSlot(2, gone);
    ReaperApi::DeleteTrack(gone);
    const int audioSend = ReaperApi::CreateTrackSend(host, audioFed);
    ReaperApi::SetTrackSendInfo_Value(host, 0, audioSend, "I_MIDIFLAGS", 31);

    extension.scanProject();
    extension.ensureMidiRouting();
    extension.ensureMidiRouting();

    EXPECT_EQ(sendDestinations(host), std::vector<MediaTrack*>({audioFed, plain}));
    EXPECT_EQ(ReaperApi::GetTrackSendInfo_Value(host, 0, 0, "I_MIDIFLAGS"), 31)
        << "an existing send is the user's";
    EXPECT_EQ(ReaperApi::GetTrackSendInfo_Value(host, 0, 0, "I_SRCCHAN"), 0);
    EXPECT_EQ(ReaperApi::GetTrackSendInfo_Value(host, 0, 1, "I_SRCCHAN"), -1);
}
