#include "modulation/carriers/ParamLinkJSFX.h"

#include "plugin/host/GuidText.h"
#include "plugin/host/TrackByGuid.h"
#include "plugin/shared/ConsoleMessage.h"
#include "plugin/host/ReaperApi.h"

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
    MediaTrack* track = findTrackByGuid(trackGuid);
    if (track == nullptr ||
        !ReaperApi::bound(ReaperApi::TrackFX_GetCount, ReaperApi::TrackFX_GetFXGUID))
        return {};
    const int count = ReaperApi::TrackFX_GetCount(track);
    for (int i = 0; i < count; ++i)
        if (trackFxGuidMatches(track, i, fxGuid))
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
