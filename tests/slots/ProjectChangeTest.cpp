// The timer tick's project steps on one instance: slot tracks named by their
// GUID after a project change, foreign effects taken off the slot tracks on
// every tick, and carriers that carry the product's name in their label.

#include "support/SimulatedProject.h"

#include "extension/instance/Extension.h"
#include "extension/slots/SlotTree.h"
#include "foundation/shared/Identifiers.h"

// Tests two steps of an Extension by calling them directly, without the timer: handleProjectChange
// and removeForeignFxFromSlotTracks. Slots live in the extension's tree and point at their tracks
// by GUID, so a test binds a slot to a track, runs a step and reads the tracks back.
// handleProjectChange acts when the project's counts differ from those it last saw, and tests set
// these remembered counts to force a pass or to hold one back.
class ProjectChange : public SimulatedProject
{
protected:
    ProjectChange() { extension.project = sim.currentProject(); }

    // Slot 0 exists from the start; higher indices need createSlot first. The returned ValueTree
    // is a handle on the shared node, so setting a property on it changes the extension's tree.
    juce::ValueTree slot(int index) const
    {
        return slot_tree::slotsOf(extension.rootTree).getChild(index);
    }
    void bindSlot(int index, MediaTrack* t)
    {
        slot(index).setProperty(IDs::TrackGUID, trackGuidHex(t), nullptr);
    }

    Extension extension;
};

// A slot without a track must not shift the names onto the next track.
TEST_F(ProjectChange, SlotTracksAreRenamedByTheirGuidAfterAChange)
{
    extension.createSlot();
    extension.createSlot();
    extension.createSlot();
    MediaTrack* host = sim.addTrack("Host");
    sim.addHostedFx(host, pluginFxName, 1);
    MediaTrack* vocals = sim.addTrack("Vocals");
    MediaTrack* second = sim.addTrack("old");
    MediaTrack* third = sim.addTrack("old");
    MediaTrack* fourth = sim.addTrack("old");
    // Slot 0 stays unbound. Pairing slots with tracks by order alone would then give a track its
    // neighbour's name.
    bindSlot(1, second);
    bindSlot(2, third);
    bindSlot(3, fourth);
    // A missing name and an empty one differ: the first falls back to the position, index 2 giving
    // "Slot 3", the second is written as it is.
    slot(2).removeProperty(IDs::Name, nullptr);
    slot(3).setProperty(IDs::Name, "", nullptr);

    extension.handleProjectChange();

    EXPECT_EQ(name(vocals), "Vocals");
    EXPECT_EQ(name(second), "Slot2");
    EXPECT_EQ(name(third), "Slot 3") << "without a name: its position";
    EXPECT_EQ(name(fourth), "") << "an empty name is a name";
}

TEST_F(ProjectChange, LongSlotNamesAreCutToWholeCharactersWithin255BytesAndWrittenOnce)
{
    MediaTrack* host = sim.addTrack("Host");
    sim.addHostedFx(host, pluginFxName, 1);
    MediaTrack* slotTrack = sim.addTrack("old");
    bindSlot(0, slotTrack);
    struct Case
    {
        juce::String name;
        juce::String stored;
    };
    const juce::String twoByte = juce::String::fromUTF8("\xc3\xa9"); // e acute
    // 200 two-byte characters make 400 bytes; 127 of them take 254, and one more would end at 256,
    // past the limit. The last case fits exactly.
    const Case cases[] = {
        {juce::String::repeatedString("x", 300), juce::String::repeatedString("x", 255)},
        {juce::String::repeatedString(twoByte, 200), juce::String::repeatedString(twoByte, 127)},
        {juce::String::repeatedString("y", 255), juce::String::repeatedString("y", 255)},
    };
    for (const auto& c : cases)
    {
        slot(0).setProperty(IDs::Name, c.name, nullptr);
        extension.lastTrackCount = -1; // a change to handle
        extension.handleProjectChange();
        EXPECT_EQ(juce::String::fromUTF8(name(slotTrack).c_str()), c.stored);

        const int changes = changeCount();
        // The second pass has to compare the name after the cut: 300 x against the stored 255
        // would differ every time and be written again.
        extension.lastTrackCount = -1;
        extension.handleProjectChange();
        EXPECT_EQ(changeCount(), changes) << "an unchanged name is not written again";
    }
}

TEST_F(ProjectChange, ProjectStepsRunOncePerObservedChange)
{
    MediaTrack* host = sim.addTrack("Host");
    sim.addHostedFx(host, pluginFxName, 1);
    MediaTrack* slotTrack = sim.addTrack("old");
    bindSlot(0, slotTrack);

    extension.handleProjectChange();
    EXPECT_EQ(name(slotTrack), "Slot1");
    EXPECT_EQ(extension.lastTrackCount, 2);

    char mine[] = "mine";
    ReaperApi::GetSetMediaTrackInfo_String(slotTrack, "P_NAME", mine, true);
    EXPECT_EQ(name(slotTrack), "mine");
    // Marks the rename as already seen. The track count is still 2, so neither count calls for a
    // pass.
    extension.lastStateChangeCount = changeCount();
    extension.handleProjectChange();
    EXPECT_EQ(name(slotTrack), "mine") << "no change observed, nothing done";
}

TEST_F(ProjectChange, AnEmptyProjectIsLeftWithoutRouting)
{
    extension.handleProjectChange();
    EXPECT_EQ(trackCount(), 0);
    EXPECT_EQ(extension.projectScan.size(), 1u) << "the master";
}

TEST_F(ProjectChange, SlotTracksKeepOnlyTheMakersEffectsOnEveryTick)
{
    MediaTrack* host = sim.addTrack("Host");
    sim.addHostedFx(host, pluginFxName, 1);
    MediaTrack* slotTrack = sim.addTrack("Slot1");
    MediaTrack* user = sim.addTrack("User");
    bindSlot(0, slotTrack);
    // The two foreign effects after the carrier are neighbours: deleting one moves the next into
    // its place, so a loop that steps on after each deletion would miss it. The last is a JSFX
    // too, so that alone does not spare it.
    addFx(slotTrack, "3-Band EQ");
    addJsfx(slotTrack, "macro-1.jsfx", "Quorvel Macro Carrier");
    addFx(slotTrack, "SimGain");
    addJsfx(slotTrack, "other.jsfx", "Someone's Carrier");
    addFx(user, "3-Band EQ");

    extension.removeForeignFxFromSlotTracks();

    EXPECT_EQ(fxNames(slotTrack), std::vector<std::string>({"JS: Quorvel Macro Carrier"}));
    EXPECT_EQ(fxNames(user), std::vector<std::string>({"JS: 3-Band EQ"}));
}

// A macro labelled with the product's name gives its carrier an FX name that
// contains it; the carrier must neither count as an instance nor make its
// slot track the host track.
TEST_F(ProjectChange, CarriersNamedLikeTheProductAreNoInstances)
{
    // The slot track comes before the host, so a search for the product's name in track order
    // would meet the carrier first.
    MediaTrack* slotTrack = sim.addTrack("Slot1");
    addJsfx(slotTrack, "macro-1.jsfx", "Quorvel Ferrulo Bass");
    MediaTrack* host = sim.addTrack("Host");
    addFx(host, "3-Band EQ");
    sim.addHostedFx(host, pluginFxName, 1);
    bindSlot(0, slotTrack);

    extension.handleProjectChange();

    EXPECT_EQ(names(), std::vector<std::string>({"Host", "Slot1"}));
    EXPECT_EQ(fxNames(host), std::vector<std::string>({pluginFxName}))
        << "the host track holds the plug-in alone";
    EXPECT_EQ(fxNames(slotTrack), std::vector<std::string>({"JS: Quorvel Ferrulo Bass"}));
}
