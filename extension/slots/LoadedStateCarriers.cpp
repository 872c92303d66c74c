#include "extension/slots/LoadedStateCarriers.h"

#include "extension/instance/Extension.h"
#include "extension/slots/SlotTree.h"
#include "foundation/host/GuidText.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/host/ReaperText.h"
#include "foundation/host/TrackName.h"
#include "foundation/shared/ConsoleMessage.h"
#include "foundation/shared/Identifiers.h"
#include "modulation/carriers/JsfxCarrierPaths.h"
#include "modulation/graph/NodeSlot.h"

#include <map>

namespace
{
constexpr int identBufferSize = 4096;

// The slot-track GUID text of each node of the loaded state, by node id.
std::map<juce::String, juce::String> slotTrackOfEachNode(const Extension& extension)
{
    std::map<juce::String, juce::String> tracks;
    for (const auto& node : extension.macrosTree)
        if (node.hasProperty(IDs::id))
            tracks.emplace(node[IDs::id].toString(), slotTrackGuidOf(extension.rootTree, node));
    return tracks;
}

bool belongs(const std::map<juce::String, juce::String>& tracks, const juce::String& nodeId,
             const juce::String& trackGuid)
{
    const auto found = tracks.find(nodeId);
    return found != tracks.end() && found->second.isNotEmpty() && found->second == trackGuid;
}

bool namedBySlot(const juce::ValueTree& slots, const juce::String& trackGuid)
{
    for (const auto& slot : slots)
        if (slot[IDs::TrackGUID].toString() == trackGuid)
            return true;
    return false;
}

// The node id of the carrier at `fx`, or empty for another effect.
juce::String carrierIdAt(MediaTrack* track, int fx)
{
    char ident[identBufferSize] = {};
    if (!ReaperApi::TrackFX_GetNamedConfigParm(track, fx, "fx_ident", ident, identBufferSize))
        return {};
    return carrierNodeIdOfIdent(textFromReaperBuffer(ident, identBufferSize));
}

// Deletes the carriers the loaded state does not put on each track; returns
// the names of the tracks that held carriers and that no slot names.
juce::StringArray removeFromProject(const Extension& extension,
                                    const std::map<juce::String, juce::String>& tracks)
{
    juce::StringArray unnamed;
    if (!ReaperApi::bound(ReaperApi::CountTracks, ReaperApi::GetTrack, ReaperApi::TrackFX_GetCount,
                          ReaperApi::TrackFX_GetNamedConfigParm, ReaperApi::TrackFX_Delete))
        return unnamed;
    const auto slots = slot_tree::slotsOf(extension.rootTree);
    const int count = ReaperApi::CountTracks(nullptr);
    for (int t = 0; t < count; ++t)
    {
        MediaTrack* track = ReaperApi::GetTrack(nullptr, t);
        if (track == nullptr)
            continue;
        const auto guid = trackGuidHex(track);
        bool heldCarriers = false;
        for (int fx = ReaperApi::TrackFX_GetCount(track); --fx >= 0;)
        {
            const auto id = carrierIdAt(track, fx);
            if (id.isEmpty())
                continue;
            heldCarriers = true;
            if (!belongs(tracks, id, guid))
                ReaperApi::TrackFX_Delete(track, fx);
        }
        if (heldCarriers && !namedBySlot(slots, guid))
            unnamed.add("\"" + readTrackName(track) + "\"");
    }
    return unnamed;
}
} // namespace

void removeCarriersTheLoadedStateLacks(Extension& extension)
{
    const auto tracks = slotTrackOfEachNode(extension);
    const auto unnamed = removeFromProject(extension, tracks);

    // The instance's own records of carriers that are not the loaded
    // state's go too: with their effect where it still stands.
    auto& carriers = extension.carriers;
    for (int i = carriers.size(); --i >= 0;)
    {
        auto* carrier = carriers.getUnchecked(i);
        if (belongs(tracks, carrier->nodeId, carrier->trackGuid))
            continue;
        carrier->stale = !carrier->resolve().found;
        extension.paramLinkManager.forgetCarrier(carrier);
        carriers.remove(i);
    }

    if (unnamed.isEmpty())
        return;
    const bool one = unnamed.size() == 1;
    showConsoleMessage(juce::String("Kept the ") + (one ? "track " : "tracks ") +
                       unnamed.joinIntoString(", ") +
                       ", which no slot of the loaded state names, and deleted the carriers on " +
                       (one ? "it" : "them"));
}
