/*
 * Writes carrier sliders in two ways: set-up values go in raw while the track's automation mode is
 * held at 0, and the value slider goes in normalised, closed by an end of edit. The set-up
 * functions resolve the carrier first, open the scope on its track, then write; the scope's
 * destructor puts the mode back on return.
 */
#include "modulation/carriers/CarrierSliders.h"

#include "foundation/host/ReaperApi.h"

TrimAutomationScope::TrimAutomationScope(MediaTrack* t)
{
    if (t == nullptr ||
        !ReaperApi::bound(ReaperApi::GetTrackAutomationMode, ReaperApi::SetTrackAutomationMode))
        return;
    // Stored only after both functions are known to be bound, so a non-null track tells the
    // destructor that there is a mode to restore.
    track = t;
    previousMode = ReaperApi::GetTrackAutomationMode(track);
    ReaperApi::SetTrackAutomationMode(track, 0);
}

TrimAutomationScope::~TrimAutomationScope()
{
    if (track != nullptr)
        ReaperApi::SetTrackAutomationMode(track, previousMode);
}

void setCarrierSlider(const CarrierLocation& at, int param, double value)
{
    if (at.found && ReaperApi::TrackFX_SetParam)
        ReaperApi::TrackFX_SetParam(at.track, at.fxIndex, param, value);
}

void setCarrierValueSlider(const CarrierLocation& at, double value)
{
    if (!at.found)
        return;
    if (ReaperApi::TrackFX_SetParamNormalized)
        ReaperApi::TrackFX_SetParamNormalized(at.track, at.fxIndex, CarrierParam::value, value);
    if (ReaperApi::TrackFX_EndParamEdit)
        ReaperApi::TrackFX_EndParamEdit(at.track, at.fxIndex, CarrierParam::value);
}

void writeCarrierNoteRange(const ParamLinkJSFX& carrier, int low, int high)
{
    const auto at = carrier.resolve();
    if (!at.found)
        return;
    const int first = carrier.isEnv ? CarrierParam::envNoteLow : CarrierParam::lfoNoteLow;
    const TrimAutomationScope trim(at.track);
    setCarrierSlider(at, first, low);
    // Relies on "Note High" directly following "Note Low" in both slider layouts.
    setCarrierSlider(at, first + 1, high);
}

void setJsfxNoteRange(const CarrierList& carriers, const juce::String& nodeId, int low, int high)
{
    for (const auto* carrier : carriers)
        if (carrier->nodeId == nodeId && carrier->isLfo)
        {
            writeCarrierNoteRange(*carrier, low, high);
            // The search ends at the first match even when that carrier did not resolve.
            return;
        }
}

void setJsfxMorphCC(const ParamLinkJSFX& carrier, int controller)
{
    const auto at = carrier.resolve();
    if (!at.found)
        return;
    const TrimAutomationScope trim(at.track);
    setCarrierSlider(at, CarrierParam::morphCc, controller);
}
