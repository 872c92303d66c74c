#pragma once

// FX indexes as REAPER's TrackFX_* and TakeFX_* functions take them: a plain
// index into the top-level chain, +0x1000000 for a track's record (or the
// master's monitoring) chain, or +0x2000000 for an FX inside a container,
// addressed in mixed radix: (i0+1) + (i1+1)(c0+1) + (i2+1)(c0+1)(c1+1) + ...
// where ik is the 0-based position at depth k and ck the item count of the
// chain at depth k.

#include "platform/reaper/Model.h"

namespace simreaper
{
constexpr int recordChainFlag = 0x1000000;
constexpr int containerFlag = 0x2000000;

Fx* resolveTrackFx(Track* track, int index);
Fx* resolveTakeFx(Take* take, int index);

// The address REAPER uses for this FX (plain index at top level).
int addressOf(const Fx* fx);

// The chain at the top of the FX's containers (track, record or take chain).
FxChain* topChainOf(const Fx* fx);
} // namespace simreaper
