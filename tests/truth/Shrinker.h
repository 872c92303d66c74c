#pragma once

// The shortest sequence that still fails as a seed's did.

#include "TruthWorld.h"

namespace truth
{
// A failure's report as the shrinker matches it: the kind of its first
// difference (modulator, binding, track, send, fx, document, the undo
// snapshots' parts), whether both sides name the same thing, and the word
// the differing lines part at, its ids and numbers left out ("Attack=" of
// "Attack=0.27"; the key before a document's differing value).
juce::String failureOf(const juce::String& report);

// The shortest sequence found, by cutting it after its first failing step
// and leaving out runs of events, that still fails with the same failure
// (failureOf) when replayed (at most `budget` replays, `jobs` of them at
// once, each in a process of its own); `known`, the failure a replay of the
// whole sequence shows, spares that replay. The events kept name the ids
// they named in the whole sequence (see ReplayedWorld::named), so that one
// replay is made first to note what each step names.
Sequence shrink(Sequence failing, int budget, WorldOptions options = {}, int jobs = 2,
                std::optional<Failure> known = {});
// The same in worlds `make` makes.
Sequence shrink(Sequence failing, int budget, const WorldMaker& make, int jobs = 2,
                std::optional<Failure> known = {});
} // namespace truth
