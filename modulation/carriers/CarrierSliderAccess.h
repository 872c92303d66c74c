#pragma once

// Reading and writing the sliders of one LFO or envelope carrier during one
// pass of the slider synchronisation. The carrier is resolved once for the
// pass; while it is not found, reads give their fallback and writes do
// nothing.

#include "modulation/carriers/ParamLinkJSFX.h"

class CarrierSliderAccess
{
public:
    explicit CarrierSliderAccess(const ParamLinkJSFX& carrier);

    bool found() const { return at.found; }

    // TrackFX_GetParamNormalized, or the fallback.
    double read(int param, double fallback) const;

    // TrackFX_SetParamNormalized with the value as a 32-bit float, then
    // TrackFX_EndParamEdit for the same parameter.
    void write(int param, double value) const;

    // A controller is learned at the slider: TrackFX_GetParam reads 0 or more.
    bool controllerAssigned(int param) const;

    // The slot track's automation mode; 0 (trim/read) while not found.
    int automationMode() const;

private:
    CarrierLocation at;
};
