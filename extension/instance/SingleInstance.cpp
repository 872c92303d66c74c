#include "extension/instance/SingleInstance.h"

#include "plugin/host/GuidText.h"
#include "plugin/host/InstanceFxName.h"
#include "plugin/host/ReaperApi.h"

namespace
{
juce::String fxName(MediaTrack* track, int fx)
{
    char buffer[256] = {};
    if (!ReaperApi::TrackFX_GetFXName(track, fx, buffer, sizeof(buffer)))
        return {};
    buffer[sizeof(buffer) - 1] = '\0';
    return juce::String::fromUTF8(buffer);
}

// The track of scan record `record`: the master track for the record after
// the last track.
MediaTrack* trackOfRecord(int record)
{
    if (record == ReaperApi::CountTracks(nullptr))
        return ReaperApi::GetMasterTrack ? ReaperApi::GetMasterTrack(nullptr) : nullptr;
    return ReaperApi::GetTrack ? ReaperApi::GetTrack(nullptr, record) : nullptr;
}

// Deletes, from the last FX down, each FX of `track` that `condemned`
// accepts, sparing the running instance's possible own FX.
template <typename Condemned>
void deleteFx(MediaTrack* track, const std::set<juce::String>& possiblyOwn, Condemned&& condemned)
{
    for (int fx = ReaperApi::TrackFX_GetCount(track) - 1; fx >= 0; --fx)
        if (condemned(fx, fxName(track, fx)) && possiblyOwn.count(trackFxGuidHex(track, fx)) == 0)
            ReaperApi::TrackFX_Delete(track, fx);
}
} // namespace

std::optional<KeptInstance> findKeptInstance(const ProjectScan& scan,
                                             const std::set<juce::String>& possiblyOwn)
{
    std::optional<KeptInstance> first;
    for (size_t record = 0; record < scan.size(); ++record)
        for (const auto& fx : scan[record].trackFx)
        {
            if (!isInstanceFxName(fx.name))
                continue;
            const KeptInstance found{static_cast<int>(record), fx.fxIndex};
            if (possiblyOwn.count(fx.guid) != 0)
                return found;
            if (!first)
                first = found;
        }
    return first;
}

void keepOneInstance(const ProjectScan& scan, const std::set<juce::String>& possiblyOwn)
{
    if (!ReaperApi::bound(ReaperApi::TrackFX_Delete, ReaperApi::TrackFX_GetFXName,
                          ReaperApi::TrackFX_GetCount, ReaperApi::CountTracks))
        return;
    const auto kept = findKeptInstance(scan, possiblyOwn);
    if (!kept)
        return;

    for (int record = 0; record < static_cast<int>(scan.size()); ++record)
        if (MediaTrack* track = trackOfRecord(record))
            deleteFx(track, possiblyOwn,
                     [&](int fx, const juce::String& name)
                     {
                         const bool isKept = record == kept->record && fx == kept->fxIndex;
                         return !isKept && isInstanceFxName(name);
                     });

    if (MediaTrack* hostTrack = trackOfRecord(kept->record))
        deleteFx(hostTrack, possiblyOwn,
                 [](int, const juce::String& name) { return !isInstanceFxName(name); });
}
