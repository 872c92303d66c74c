// Setting destinations up from knob, macro, LFO and envelope nodes.

#include "support/SimulatedProject.h"

#include "foundation/host/GuidText.h"
#include "modulation/graph/ModulationDestination.h"
#include "foundation/shared/Identifiers.h"

namespace
{
const juce::Identifier trackGuidProperty{"TrackGUID"};

// Project and state tree for the set-up tests. Tracks A, B and C exist before the constructor body
// runs; A then gets SimFilter and SimGain, and B an item whose only take carries SimGain. The tree
// gets empty lists that addSlot and addMacro fill.
class DestinationSetUp : public SimulatedProject
{
protected:
    DestinationSetUp()
    {
        ReaperApi::TrackFX_AddByName(tracks[0], "SimFilter", false, -1);
        ReaperApi::TrackFX_AddByName(tracks[0], "SimGain", false, -1);
        MediaItem* item = sim.addItem(tracks[1]);
        take = sim.addTake(item, "take");
        sim.addTakeFx(take, "SimGain");

        root.appendChild(juce::ValueTree(IDs::Params), nullptr);
        root.appendChild(juce::ValueTree(IDs::Macros), nullptr);
        // Slots has to be the third child, because addSlot counts the existing slots through
        // getChild(2) but appends by name.
        root.appendChild(juce::ValueTree(IDs::Slots), nullptr);
    }

    // Names slots by their position, Slot1, Slot2 and so on. A void trackGuid leaves the property
    // out altogether, which stands for a slot that has no track yet.
    juce::ValueTree addSlot(const juce::String& id, const juce::var& trackGuid)
    {
        juce::ValueTree slot("Slot" + juce::String(root.getChild(2).getNumChildren() + 1));
        slot.setProperty(IDs::id, id, nullptr);
        if (!trackGuid.isVoid())
            slot.setProperty(trackGuidProperty, trackGuid, nullptr);
        root.getChildWithName(IDs::Slots).appendChild(slot, nullptr);
        return slot;
    }

    // Appends the node to the same tree as the slots. initDestination is handed just the node, so
    // the slot named by selected_slot has to be reachable from there.
    juce::ValueTree addMacro(const juce::String& type, const juce::String& slotId)
    {
        juce::ValueTree node(type);
        node.setProperty(IDs::selected_slot, slotId, nullptr);
        root.getChildWithName(IDs::Macros).appendChild(node, nullptr);
        return node;
    }

    MediaTrack* tracks[3] = {sim.addTrack("A"), sim.addTrack("B"), sim.addTrack("C")};
    MediaItem_Take* take = nullptr;
    juce::ValueTree root{IDs::Ferrulo};
};

// The six indices of a destination as one value, so that a test can compare them in a single
// expectation and a failure prints them all.
struct Indices
{
    int track, fx, param, item, take, send;
};

Indices indicesOf(const ModulationDestination& d)
{
    return {d.trackIndex, d.fxIndex, d.paramIndex, d.itemIndex, d.takeIndex, d.sendIndex};
}

bool operator==(const Indices& a, const Indices& b)
{
    return a.track == b.track && a.fx == b.fx && a.param == b.param && a.item == b.item &&
           a.take == b.take && a.send == b.send;
}

// Lets a failed EXPECT_EQ print labelled indices instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Indices& i)
{
    return out << "{track " << i.track << ", fx " << i.fx << ", param " << i.param << ", item "
               << i.item << ", take " << i.take << ", send " << i.send << "}";
}
} // namespace

// A knob's indices are stored as given even when nothing is behind them, and the GUIDs are looked
// up from them. Absent Item, Take and Sendidx become -2, while absent Track, FX and Param become
// 0.
TEST_F(DestinationSetUp, KnobsTakeTheirIndicesAndTheGuidsBehindThem)
{
    MediaTrack* master = ReaperApi::GetMasterTrack(nullptr);
    struct KnobCase
    {
        const char* what;
        std::vector<std::pair<juce::Identifier, juce::var>> props;
        std::int32_t kind;
        Indices indices;
        juce::String trackGuid;
        juce::String fxGuid;
    };
    // The two FX GUID placeholders differ: "None" goes with FX -1 on an existing track, and an
    // empty text with a track that wasn't found. With three tracks, index 3 is the track count and
    // so means the master.
    const KnobCase cases[] = {
        {"track FX",
         {{IDs::Track, 0}, {IDs::FX, 1}, {IDs::Param, 3}},
         1,
         {0, 1, 3, -2, -2, -2},
         trackGuidHex(tracks[0]),
         trackFxGuidHex(tracks[0], 1)},
        {"take FX, indices stored as text as a restored state brings them",
         {{IDs::Track, "1"}, {IDs::FX, "0"}, {IDs::Param, "1"}, {IDs::Item, "0"}, {IDs::Take, "0"}},
         1,
         {1, 0, 1, 0, 0, -2},
         trackGuidHex(tracks[1]),
         takeFxGuidHex(take, 0)},
        {"track pan: FX -1 and Param 3",
         {{IDs::Track, 2}, {IDs::FX, -1}, {IDs::Param, 3}},
         3,
         {2, -1, 3, -2, -2, -2},
         trackGuidHex(tracks[2]),
         "None"},
        {"send volume on the master as the track count",
         {{IDs::Track, 3}, {IDs::FX, -1}, {IDs::Param, 4}, {IDs::Sendidx, 0}},
         4,
         {3, -1, 4, -2, -2, 0},
         trackGuidHex(master),
         "None"},
        {"master as -1",
         {{IDs::Track, -1}, {IDs::FX, -1}},
         2,
         {-1, -1, 0, -2, -2, -2},
         trackGuidHex(master),
         "None"},
        {"absent Track, FX and Param read 0",
         {},
         1,
         {0, 0, 0, -2, -2, -2},
         trackGuidHex(tracks[0]),
         trackFxGuidHex(tracks[0], 0)},
        {"no track behind the index",
         {{IDs::Track, 9}, {IDs::FX, 0}},
         1,
         {9, 0, 0, -2, -2, -2},
         "",
         ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::ValueTree knob("Param1");
        for (const auto& [name, value] : c.props)
            knob.setProperty(name, value, nullptr);
        ModulationDestination d;
        initDestination(d, knob, c.kind, ModulationNodeType::destination);
        EXPECT_EQ(d.destKind, c.kind);
        EXPECT_EQ(indicesOf(d), c.indices);
        EXPECT_EQ(d.trackGuid(), c.trackGuid);
        EXPECT_EQ(d.fxGuid(), c.fxGuid);
    }
}

// These nodes normally have no track of their own and get it through selected_slot: slot id, then
// the slot's track GUID, then the index of the track with that GUID.
TEST_F(DestinationSetUp, MacrosLfosAndEnvelopesFindTheirTrack)
{
    const auto onTrackB = addSlot("slot-b", trackGuidHex(tracks[1]));
    addSlot("slot-empty", juce::var());
    // A GUID that belongs to none of the tracks, as after the slot's track was deleted.
    addSlot("slot-gone", "0123456789ABCDEF0123456789ABCDEF");

    struct SourceCase
    {
        const char* what;
        juce::ValueTree node;
        std::int32_t type;
        int trackIndex;
        juce::String trackGuid;
    };
    // Has both a slot on track B and its own Track 2, so the expected index 2 shows which of them
    // wins.
    auto withTrack = addMacro("Macro2", "slot-b");
    withTrack.setProperty(IDs::Track, 2, nullptr);
    // A deleted slot track gives index -2 but keeps the slot's GUID, whereas a slot without a
    // track or an unknown slot leaves the GUID empty. The type is 2 for macros and 3 for LFOs.
    const SourceCase cases[] = {
        {"macro on its slot track", addMacro("Macro1", "slot-b"), 2, 1, trackGuidHex(tracks[1])},
        {"LFO on its slot track", addMacro("LFO1", "slot-b"), 3, 1, trackGuidHex(tracks[1])},
        {"its own Track comes first", withTrack, 2, 2, trackGuidHex(tracks[2])},
        {"slot without a track yet", addMacro("Macro3", "slot-empty"), 2, -2, ""},
        {"slot track deleted", addMacro("LFO2", "slot-gone"), 3, -2,
         "0123456789ABCDEF0123456789ABCDEF"},
        {"no such slot", addMacro("Macro4", "slot-none"), 2, -2, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ModulationDestination d;
        initDestination(d, c.node, DestinationKind::fxParameter, c.type);
        // Whatever happens to the track, the FX, item, take and send stay at -2 and the parameter
        // at 0, since these nodes carry none of them.
        EXPECT_EQ(indicesOf(d), (Indices{c.trackIndex, -2, 0, -2, -2, -2}));
        EXPECT_EQ(d.trackGuid(), c.trackGuid);
        EXPECT_EQ(d.fxGuid(), "");
    }
}

// The first set-up fills every index except Param with something other than -2 and finds both
// GUIDs. The second finds no track at all, so anything not reset beforehand would still be
// visible.
TEST_F(DestinationSetUp, SettingUpAgainStartsFromScratch)
{
    ModulationDestination d;
    juce::ValueTree knob("Param1");
    knob.setProperty(IDs::Track, 1, nullptr);
    knob.setProperty(IDs::FX, 0, nullptr);
    knob.setProperty(IDs::Item, 0, nullptr);
    knob.setProperty(IDs::Take, 0, nullptr);
    knob.setProperty(IDs::Sendidx, 2, nullptr);
    initDestination(d, knob, DestinationKind::fxParameter, ModulationNodeType::destination);

    initDestination(d, addMacro("Macro1", "slot-none"), DestinationKind::fxParameter,
                    ModulationNodeType::macro);
    EXPECT_EQ(indicesOf(d), (Indices{-2, -2, 0, -2, -2, -2}));
    EXPECT_EQ(d.trackGuid(), "");
    EXPECT_EQ(d.fxGuid(), "");
}

TEST(InitialNodeValue, KnobsStartFromBaseValueOthersFromValue)
{
    juce::ValueTree knob("Param1");
    knob.setProperty(IDs::BaseValue, "0.25", nullptr); // as a restored state brings it
    knob.setProperty(IDs::Value, 0.9, nullptr);
    juce::ValueTree macro("Macro1");
    macro.setProperty(IDs::Value, 0.6, nullptr);

    EXPECT_EQ(initialNodeValue(knob, ModulationNodeType::destination), 0.25);
    EXPECT_EQ(initialNodeValue(macro, ModulationNodeType::macro), 0.6);
    EXPECT_EQ(initialNodeValue(juce::ValueTree("LFO1"), ModulationNodeType::modulator), 0.0);
    EXPECT_EQ(initialNodeValue(juce::ValueTree("Param2"), ModulationNodeType::destination), 0.0);
}
