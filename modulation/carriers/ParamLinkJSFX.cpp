/*
 * Ties a carrier record to its effect in REAPER. A lookup first checks the remembered position,
 * which takes a few calls, and searches by GUID when that position no longer holds the same track
 * and effect; a successful search renews the memory. The destructor uses the same lookup, so it
 * deletes the effect at its present index.
 */
#include "modulation/carriers/ParamLinkJSFX.h"

#include "foundation/host/GuidText.h"
#include "foundation/host/TrackByGuid.h"
#include "foundation/shared/ConsoleMessage.h"
#include "foundation/host/ReaperApi.h"

ParamLinkJSFX::ParamLinkJSFX(juce::String track, juce::String id, juce::String fx,
                             juce::String file, bool lfo)
    : trackGuid(std::move(track)), nodeId(std::move(id)), fxGuid(std::move(fx)),
      filePath(std::move(file)), isLfo(lfo)
{
}

ParamLinkJSFX::~ParamLinkJSFX()
{
    // Either flag must be set before the record leaves its CarrierList, because removal there runs
    // this destructor at once.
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
    if (const auto found = foundAgain(); found.found)
        return found;
    return search();
}

CarrierLocation ParamLinkJSFX::foundAgain() const
{
    auto& last = lastFound;
    // The texts are compared too: both GUID members are public and may have changed since the
    // search, and the remembered keys would then describe another effect. Index -1 means nothing
    // has been found yet.
    if (last.trackIndex < 0 || last.trackGuid != trackGuid || last.fxGuid != fxGuid ||
        !ReaperApi::bound(ReaperApi::CountTracks, ReaperApi::GetTrack, ReaperApi::GetTrackGUID,
                          ReaperApi::TrackFX_GetCount, ReaperApi::TrackFX_GetFXGUID))
        return {};
    MediaTrack* track = ReaperApi::GetTrack(nullptr, last.trackIndex);
    if (track == nullptr || !last.trackKey.matches(ReaperApi::GetTrackGUID(track)))
        return {};
    const GUID* fx = ReaperApi::TrackFX_GetFXGUID(track, last.fxIndex);
    if (fx == nullptr || !last.fxKey.matches(fx))
        return {};
    return {track, last.fxIndex, true};
}

CarrierLocation ParamLinkJSFX::search() const
{
    MediaTrack* track = findTrackByGuid(trackGuid);
    if (track == nullptr ||
        !ReaperApi::bound(ReaperApi::TrackFX_GetCount, ReaperApi::TrackFX_GetFXGUID))
        return {};
    const int count = ReaperApi::TrackFX_GetCount(track);
    for (int i = 0; i < count; ++i)
        if (trackFxGuidMatches(track, i, fxGuid))
        {
            auto& last = lastFound;
            // Should this be negative, foundAgain() refuses the memory and the next resolve()
            // searches again.
            last.trackIndex = trackIndexOf(track);
            last.fxIndex = i;
            // Parsing is needed only for a new text. The inner assignment stores the text and
            // hands it to set(), so text and key stay a pair.
            if (last.trackGuid != trackGuid)
                last.trackKey.set(last.trackGuid = trackGuid);
            if (last.fxGuid != fxGuid)
                last.fxKey.set(last.fxGuid = fxGuid);
            return {track, i, true};
        }
    return {};
}

ParamLinkJSFX* findCarrier(const CarrierList& carriers, const juce::String& nodeId)
{
    for (auto* carrier : carriers)
        if (carrier->nodeId == nodeId)
            return carrier;
    return nullptr;
}
