/*
 * Applies the one-instance rule in two phases. keepOneInstance deletes at once what cannot be the
 * running instance and returns the rest; removeInstanceFx deletes those later, finding them by
 * GUID because track positions and FX indices may have shifted meanwhile. Scan positions serve as
 * live track indices in the first phase, so the scan has to match the current project's tracks.
 */
#include "extension/instance/SingleInstance.h"

#include "foundation/host/GuidText.h"
#include "foundation/host/InstanceFxName.h"
#include "foundation/host/ReaperApi.h"
#include "foundation/host/ReaperText.h"

namespace
{
juce::String fxName(MediaTrack* track, int fx)
{
    char buffer[256] = {};
    if (!ReaperApi::TrackFX_GetFXName(track, fx, buffer, sizeof(buffer)))
        return {};
    return textFromReaperBuffer(buffer, sizeof(buffer));
}

// The track of scan record `record`: the master track for the record after
// the last track.
MediaTrack* trackOfRecord(int record)
{
    // With 3 tracks, records 0 to 2 are the tracks and record 3 is the master.
    if (record == ReaperApi::CountTracks(nullptr))
        return ReaperApi::GetMasterTrack ? ReaperApi::GetMasterTrack(nullptr) : nullptr;
    return ReaperApi::GetTrack ? ReaperApi::GetTrack(nullptr, record) : nullptr;
}

// Deletes, from the last FX down, each FX of `track` that `condemned`
// accepts; one that may be the running instance's own is listed in
// `deferred` instead.
template <typename Condemned>
void deleteFx(MediaTrack* track, const std::set<juce::String>& possiblyOwn,
              std::vector<InstanceFx>& deferred, Condemned&& condemned)
{
    // Deleting an FX moves only those above it, which have been visited already; the lower indices
    // still to come stay valid.
    for (int fx = ReaperApi::TrackFX_GetCount(track) - 1; fx >= 0; --fx)
    {
        if (!condemned(fx, fxName(track, fx)))
            continue;
        const auto guid = trackFxGuidHex(track, fx);
        if (possiblyOwn.count(guid) != 0)
            deferred.push_back({trackGuidHex(track), guid});
        else
            ReaperApi::TrackFX_Delete(track, fx);
    }
}

MediaTrack* trackWithGuid(const juce::String& guid)
{
    if (guid.isEmpty() || !ReaperApi::bound(ReaperApi::CountTracks, ReaperApi::GetTrack))
        return nullptr;
    const int count = ReaperApi::CountTracks(nullptr);
    // The bound is inclusive so that the record after the last track, the master, is searched as
    // well.
    for (int record = 0; record <= count; ++record)
        if (MediaTrack* track = trackOfRecord(record); trackGuidHex(track) == guid)
            return track;
    return nullptr;
}
} // namespace

std::vector<InstanceFx> keepOneInstance(const ProjectScan& scan,
                                        const std::set<juce::String>& possiblyOwn)
{
    std::vector<InstanceFx> deferred;
    if (!ReaperApi::bound(ReaperApi::TrackFX_Delete, ReaperApi::TrackFX_GetFXName,
                          ReaperApi::TrackFX_GetCount, ReaperApi::CountTracks))
        return deferred;
    const auto kept = findHostTrack(scan);
    if (!kept)
        return deferred;

    for (int record = 0; record < static_cast<int>(scan.size()); ++record)
        if (MediaTrack* track = trackOfRecord(record))
            deleteFx(track, possiblyOwn, deferred,
                     [&](int fx, const juce::String& name)
                     {
                         // The kept FX's index holds throughout this pass: nothing below it on its
                         // track goes before the walk reaches it.
                         const bool isKept = record == kept->trackPosition && fx == kept->fxIndex;
                         return !isKept && isInstanceFxName(name);
                     });

    // Goes by name, so this pass passes over the kept FX and also any deferred one still on the
    // track, which is thus not listed twice.
    if (MediaTrack* hostTrack = trackOfRecord(kept->trackPosition))
        deleteFx(hostTrack, possiblyOwn, deferred,
                 [](int, const juce::String& name) { return !isInstanceFxName(name); });
    return deferred;
}

void removeInstanceFx(const std::vector<InstanceFx>& condemned)
{
    if (!ReaperApi::bound(ReaperApi::TrackFX_Delete, ReaperApi::TrackFX_GetCount))
        return;
    for (const auto& fx : condemned)
    {
        // Looked up afresh for each entry; one whose track or FX has gone meanwhile is skipped.
        MediaTrack* track = trackWithGuid(fx.trackGuid);
        if (track == nullptr)
            continue;
        for (int index = ReaperApi::TrackFX_GetCount(track) - 1; index >= 0; --index)
            if (trackFxGuidHex(track, index) == fx.fxGuid)
            {
                ReaperApi::TrackFX_Delete(track, index);
                // The GUID names one FX, so the walk stops at its deletion.
                break;
            }
    }
}
