#include "modulation/ParamLinkJSFX.h"

#include "modulation/ConsoleMessage.h"
#include "modulation/DestinationLookup.h"
#include "modulation/GuidKey.h"
#include "plugin/ReaperApi.h"

ParamLinkJSFX::ParamLinkJSFX(juce::String track, juce::String id, juce::String fx,
                             juce::String file, bool lfo)
    : trackGuid(std::move(track)), nodeId(std::move(id)), fxGuid(std::move(fx)),
      filePath(std::move(file)), isLfo(lfo)
{
}

ParamLinkJSFX::~ParamLinkJSFX()
{
    if (keepFx || stale)
        return;
    const auto at = resolve();
    if (!at.found)
        showConsoleMessage("JSFX cleanup skipped (track/FX already gone) for " + nodeId);
    else if (ReaperApi::TrackFX_Delete)
        ReaperApi::TrackFX_Delete(at.track, at.fxIndex);
}

CarrierLocation ParamLinkJSFX::resolve() const
{
    const int trackIndex = findTrackIndexByGuid(trackGuid);
    if (trackIndex < 0 ||
        !ReaperApi::bound(ReaperApi::TrackFX_GetCount, ReaperApi::TrackFX_GetFXGUID))
        return {};
    MediaTrack* track = ReaperApi::GetTrack(nullptr, trackIndex);
    if (track == nullptr)
        return {};
    const GuidKey fx(fxGuid);
    const int count = ReaperApi::TrackFX_GetCount(track);
    for (int i = 0; i < count; ++i)
        if (fx.matches(trackFxGuidOf(track, i)))
            return {track, i, true};
    return {};
}

ParamLinkJSFX* findCarrier(const CarrierList& carriers, const juce::String& nodeId)
{
    for (auto* carrier : carriers)
        if (carrier->nodeId == nodeId)
            return carrier;
    return nullptr;
}
