#pragma once

// The page-event project with three slots, each with its track below the
// host track (indices 1 to 3), the first selected; the page's refreshes do
// the part of a real refresh the slots need: the scan and the slot tracks.

#include "support/PageEventProject.h"

#include "foundation/host/TrackByGuid.h"
#include "foundation/shared/Identifiers.h"

#include <vector>

class SlotProject : public PageEventProject
{
protected:
    SlotProject()
    {
        addHostAndSlot();
        addSlot("Slot2", "slot-2");
        addSlot("Slot3", "slot-3");
        page.onRefresh = [this]
        {
            extension.scanProject();
            extension.ensureSlotTracks();
        };
        undoManager.clearUndoHistory();
    }

    juce::ValueTree slots() const { return slot_tree::slotsOf(extension.rootTree); }
    juce::ValueTree slotAt(int index) const { return slots().getChild(index); }
    juce::String idOf(int index) const { return slotAt(index)[IDs::id].toString(); }
    juce::String guidOf(int index) const { return slotAt(index)[IDs::TrackGUID].toString(); }
    MediaTrack* trackOf(int index) const { return findSlotTrack(slotAt(index)); }

    juce::StringArray slotIds() const
    {
        juce::StringArray ids;
        for (const auto& s : slots())
            ids.add(s[IDs::id].toString());
        return ids;
    }

    // The project's tracks in order.
    std::vector<MediaTrack*> tracks() const
    {
        std::vector<MediaTrack*> all;
        for (int i = 0; i < ReaperApi::CountTracks(nullptr); ++i)
            all.push_back(ReaperApi::GetTrack(nullptr, i));
        return all;
    }

    juce::String selected() const { return extension.rootTree[IDs::selected_slot].toString(); }
    void select(const juce::String& id)
    {
        extension.rootTree.setProperty(IDs::selected_slot, id, nullptr);
    }

    std::vector<juce::String>& queuedTracks()
    {
        return extension.paramLinkManager.pendingTrackDeletions;
    }

    // Shown in the track panel and in the mixer; both flags must agree.
    static bool shown(MediaTrack* track)
    {
        const double tcp = ReaperApi::GetMediaTrackInfo_Value(track, "B_SHOWINTCP");
        EXPECT_EQ(tcp, ReaperApi::GetMediaTrackInfo_Value(track, "B_SHOWINMIXER"));
        return tcp != 0.0;
    }

    // Which of the three slot tracks are shown, e.g. "100".
    std::string shownSlotTracks() const
    {
        std::string flags;
        for (int i = 0; i < slots().getNumChildren(); ++i)
            flags += trackOf(i) != nullptr && shown(trackOf(i)) ? '1' : '0';
        return flags;
    }

    // A node of "Params", "Macros" or "Comments" in the slot `slotId`,
    // appended without the instance's listener stamping it.
    juce::ValueTree addMember(const juce::Identifier& group, juce::ValueTree node,
                              const juce::String& slotId)
    {
        const juce::ScopedValueSetter<bool> quiet(extension.listenerGuard, true);
        node.setProperty(IDs::selected_slot, slotId, nullptr);
        extension.rootTree.getChildWithName(group).appendChild(node, nullptr);
        return node;
    }

    static juce::ValueTree node(const juce::String& type, const juce::String& id)
    {
        juce::ValueTree n(type);
        n.setProperty(IDs::id, id, nullptr);
        return n;
    }

    juce::String xml() const { return extension.rootTree.toXmlString(); }
};
