// Creating the slot tracks that are missing, below the host track.

#include "extension/instance/Extension.h"
#include "foundation/host/GuidText.h"
#include "extension/slots/SlotTrackNames.h"
#include "extension/slots/SlotTree.h"
#include "extension/slots/ThemeColour.h"
#include "foundation/host/TrackByGuid.h"
#include "foundation/host/TrackName.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"
#include "extension/slots/AutomationModes.h"

#include <algorithm>
#include <vector>

namespace
{
// REAPER's action run on each new slot track, with the track selected.
constexpr int newSlotTrackAction = 41588;

// Slots without a track (no "TrackGUID", or one that names no track); a
// stale "TrackGUID" is removed without undo.
std::vector<int> slotsMissingTracks(juce::ValueTree& slots)
{
    std::vector<int> missing;
    for (int k = 0; k < slots.getNumChildren(); ++k)
    {
        auto slot = slots.getChild(k);
        if (findSlotTrack(slot) != nullptr)
            continue;
        missing.push_back(k);
        if (slot.hasProperty(IDs::TrackGUID))
            slot.removeProperty(IDs::TrackGUID, nullptr);
    }
    return missing;
}

// Inserts a track at `position` and returns it. REAPER puts a track asked
// for beyond the last one at the end, so the position is kept within the
// project first: reading the new track back at a position past the end would
// miss it, leave it behind unbound and make another one next time.
MediaTrack* insertTrack(int position)
{
    if (!ReaperApi::InsertTrackAtIndex)
        return nullptr;
    position = std::clamp(position, 0, ReaperApi::CountTracks(nullptr));
    ReaperApi::InsertTrackAtIndex(position, true);
    return ReaperApi::GetTrack(nullptr, position);
}

void colourSlotTrack(MediaTrack* track, const juce::ValueTree& slot, const Extension& extension)
{
    const auto theme = slot[IDs::theme].toString();
    const auto themeRecords = instanceParts().themeRecords;
    if (theme.isEmpty() || extension.themeEditor == nullptr || themeRecords == nullptr)
        return;
    const auto colour = getThemeColour(themeRecords(*extension.themeEditor), theme);
    if (colour.isEmpty())
        return;
    setTrackColour(track, colour);
    if (ReaperApi::TrackList_AdjustWindows)
        ReaperApi::TrackList_AdjustWindows(false);
}

// A new track for a slot (a slot brought back by undo among them) stands as
// the slot says: hidden unless its slot is selected or always visible, and
// in the slot's automation mode. A new track is shown and in trim/read, so
// only what differs is written.
void applySlotSettings(MediaTrack* track, const juce::ValueTree& slot, const juce::ValueTree& root)
{
    if (!ReaperApi::bound(ReaperApi::SetMediaTrackInfo_Value, ReaperApi::GetMediaTrackInfo_Value))
        return;
    const bool visible = slot[IDs::AlwaysVisible].toString() == "1" ||
                         slot[IDs::id].toString() == root[IDs::selected_slot].toString();
    for (const char* flag : {"B_SHOWINTCP", "B_SHOWINMIXER"})
        if ((ReaperApi::GetMediaTrackInfo_Value(track, flag) != 0.0) != visible)
            ReaperApi::SetMediaTrackInfo_Value(track, flag, visible ? 1 : 0);
    const int mode = reaperAutomationMode(slot[IDs::Automation].toString());
    if (ReaperApi::bound(ReaperApi::GetTrackAutomationMode, ReaperApi::SetTrackAutomationMode) &&
        ReaperApi::GetTrackAutomationMode(track) != mode)
        ReaperApi::SetTrackAutomationMode(track, mode);
}

// Knobs addressed by their indices alone go on naming the tracks they named
// before the slot track came in above them (a state loaded into a project
// that lacks its slot track names its knobs' tracks by the indices of the
// project it was saved in).
void knobsFollowInsertedTrack(Extension& extension, MediaTrack* track)
{
    const int count = ReaperApi::CountTracks(nullptr);
    int index = 0;
    while (index < count && ReaperApi::GetTrack(nullptr, index) != track)
        ++index;
    if (index < count)
        extension.paramLinkManager.knobsFollowInsertedTrack(extension.paramsTree, index);
}

void runNewTrackAction(MediaTrack* track)
{
    if (!ReaperApi::bound(ReaperApi::SetTrackSelected, ReaperApi::Main_OnCommand))
        return;
    ReaperApi::SetTrackSelected(track, true);
    ReaperApi::Main_OnCommand(newSlotTrackAction, 0);
    ReaperApi::SetTrackSelected(track, false);
}
} // namespace

void Extension::ensureSlotTracks()
{
    auto slots = slot_tree::slotsOf(rootTree);
    const auto host = findHostTrack(projectScan);
    if (!ReaperApi::bound(ReaperApi::GetTrack, ReaperApi::CountTracks) || !slots.isValid() || !host)
        return;

    for (const int k : slotsMissingTracks(slots))
    {
        auto slot = slots.getChild(k);
        MediaTrack* const track = insertTrack(host->trackPosition + 1 + k);
        if (track == nullptr)
            continue;
        knobsFollowInsertedTrack(*this, track);
        setTrackName(track, slotTrackName(slot, k));
        slot.setProperty(IDs::TrackGUID, trackGuidHex(track), nullptr);
        paramLinkManager.slotTrackMadeAnew(slot[IDs::id].toString());
        colourSlotTrack(track, slot, *this);
        applySlotSettings(track, slot, rootTree);
        ensureMidiRouting();
        runNewTrackAction(track);
    }

    scanProject();
    ensureMidiRouting();
}
