// Keeping the host track first and pinned, with the slot tracks directly
// below it in slot order.

#include "extension/instance/Extension.h"
#include "extension/slots/SlotTree.h"
#include "foundation/host/TrackByGuid.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/shared/Identifiers.h"

#include <map>

namespace
{
// The host track's GUID text, then each slot's non-empty "TrackGUID" in slot
// order. A slot whose track is gone keeps its place.
juce::StringArray desiredTrackOrder(const juce::String& hostGuid, const juce::ValueTree& slots)
{
    juce::StringArray order{hostGuid};
    for (const auto& slot : slots)
        if (const auto guid = slot[IDs::TrackGUID].toString(); guid.isNotEmpty())
            order.add(guid);
    return order;
}

bool tracksInPlace(const juce::StringArray& order, const ProjectScan& scan)
{
    std::map<juce::String, int> positions;
    for (size_t i = 0; i < scan.size(); ++i)
        positions[scan[i].guid] = static_cast<int>(i);
    for (int k = 0; k < order.size(); ++k)
    {
        const auto found = positions.find(order[k]);
        if (found == positions.end() || found->second != k)
            return false;
    }
    return true;
}

void clearTcpFlagBit0()
{
    if (!ReaperApi::GetSetProjectInfo)
        return;
    const auto flags = static_cast<juce::int64>(
        ReaperApi::GetSetProjectInfo(nullptr, "PROJECT_TCP_UI_FLAGS", 0, false));
    if ((flags & 1) != 0)
        ReaperApi::GetSetProjectInfo(nullptr, "PROJECT_TCP_UI_FLAGS",
                                     static_cast<double>(flags & ~1), true);
}

void pinTrack(MediaTrack* track)
{
    if (track == nullptr ||
        !ReaperApi::bound(ReaperApi::SetMediaTrackInfo_Value, ReaperApi::GetMediaTrackInfo_Value))
        return;
    if (ReaperApi::GetMediaTrackInfo_Value(track, "B_TCPPIN") == 0.0)
        ReaperApi::SetMediaTrackInfo_Value(track, "B_TCPPIN", 1.0);
}

// Moves each track of `order` to its position, top down: a track moved above
// the track at position k lands at k, the positions above already holding
// theirs.
void moveIntoOrder(const juce::StringArray& order)
{
    for (int k = 0; k < order.size(); ++k)
    {
        MediaTrack* const track = findTrackByGuid(order[k]);
        const int current = trackIndexOf(track);
        if (current < 0 || current == k)
            continue;
        ReaperApi::SetOnlyTrackSelected(track);
        ReaperApi::ReorderSelectedTracks(k, 0);
    }
}

void deselectAllTracks()
{
    const int count = ReaperApi::CountTracks(nullptr);
    for (int i = 0; i < count; ++i)
        if (MediaTrack* track = ReaperApi::GetTrack(nullptr, i))
            ReaperApi::SetTrackSelected(track, false);
}
} // namespace

void Extension::syncSlotTrackOrder()
{
    if (!ReaperApi::bound(ReaperApi::CountTracks, ReaperApi::GetTrack,
                          ReaperApi::ReorderSelectedTracks, ReaperApi::SetOnlyTrackSelected,
                          ReaperApi::SetTrackSelected) ||
        ReaperApi::CountTracks(nullptr) < 1)
        return;
    const auto host = findHostTrack(projectScan);
    if (!host)
        return;
    const auto hostGuid = projectScan[static_cast<size_t>(host->trackPosition)].guid;
    const auto order = desiredTrackOrder(hostGuid, slot_tree::slotsOf(rootTree));
    const bool inPlace = tracksInPlace(order, projectScan);

    clearTcpFlagBit0();
    pinTrack(findTrackByGuid(hostGuid));

    if (inPlace)
        return;
    moveIntoOrder(order);
    deselectAllTracks();
    scanProject();
}
