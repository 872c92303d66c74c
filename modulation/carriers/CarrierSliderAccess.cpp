/*
 * Looks the carrier up once, in the constructor, and uses that stored track and effect index for
 * the later calls. Nothing is looked up again, so an object should last no longer than the pass it
 * was made for: once effects move, the index may point at another one.
 */
#include "modulation/carriers/CarrierSliderAccess.h"

#include "foundation/host/ReaperApi.h"

CarrierSliderAccess::CarrierSliderAccess(const ParamLinkJSFX& carrier) : at(carrier.resolve()) {}

double CarrierSliderAccess::read(int param, double fallback) const
{
    if (!at.found || !ReaperApi::TrackFX_GetParamNormalized)
        return fallback;
    return ReaperApi::TrackFX_GetParamNormalized(at.track, at.fxIndex, param);
}

void CarrierSliderAccess::write(int param, double value) const
{
    if (!at.found)
        return;
    if (ReaperApi::TrackFX_SetParamNormalized)
        ReaperApi::TrackFX_SetParamNormalized(at.track, at.fxIndex, param,
                                              static_cast<float>(value));
    if (ReaperApi::TrackFX_EndParamEdit)
        ReaperApi::TrackFX_EndParamEdit(at.track, at.fxIndex, param);
}

bool CarrierSliderAccess::controllerAssigned(int param) const
{
    if (!at.found || !ReaperApi::TrackFX_GetParam)
        return false;
    double minimum = 0.0, maximum = 0.0;
    // Takes the raw value because a normalised one lies in 0..1 and could not show the negative
    // value of an unassigned slider. Controller 0 counts as assigned.
    return ReaperApi::TrackFX_GetParam(at.track, at.fxIndex, param, &minimum, &maximum) >= 0.0;
}

int CarrierSliderAccess::automationMode() const
{
    if (!at.found || !ReaperApi::GetTrackAutomationMode)
        return 0;
    return ReaperApi::GetTrackAutomationMode(at.track);
}
