#pragma once

// Operations shared by the TrackFX_* and TakeFX_* functions, on one FX.

#include "platform/reaper/State.h"

#include <string>

namespace simreaper
{
FxParam* paramOf(Fx* fx, int param);

// Sets a normalised value (clamped to 0..1); writes automation when the
// owning track is in touch, write or latch mode while the project plays.
void setNormalized(State& state, Fx* fx, int param, double value);

// TrackFX_GetNamedConfigParm's keys: "fx_name", "fx_type", "fx_ident",
// "renamed_name", "parent_container", "container_count", "container_item.N".
bool namedConfig(Fx* fx, const char* key, std::string& value);

// Removes the FX (and what it contains) from its chain.
void removeFx(State& state, Fx* fx);

// Appends or inserts a new FX into a chain.
Fx* insertFx(State& state, FxChain& chain, int position, Track* track, Take* take,
             bool recordChain);

// The answers shared by TrackFX_* and TakeFX_* (null FX: missing).
bool fxNameOut(Fx* fx, char* buffer, int size);
int paramCount(Fx* fx);
bool paramNameOut(Fx* fx, int param, char* buffer, int size);
double normalizedOf(Fx* fx, int param);
bool formattedOut(Fx* fx, int param, char* buffer, int size);
bool formatNormalizedOut(Fx* fx, int param, double value, char* buffer, int size);
bool namedConfigOut(Fx* fx, const char* key, char* buffer, int size);

// The FX parameter's automation envelope, created on request.
Envelope* fxEnvelope(State& state, Fx* fx, int param, bool create);
} // namespace simreaper
