#include "platform/reaper/FxAddress.h"
#include "platform/reaper/SimulatedReaper.h"

#include <algorithm>

namespace simreaper
{
bool SimulatedReaper::moveFx(MediaTrack* track, int fx, int index)
{
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    Track* t = state->track(track);
    Fx* moved = t != nullptr ? resolveTrackFx(t, fx) : nullptr;
    if (moved == nullptr || moved->ownerChain != &t->fx)
        return false;
    auto& chain = t->fx.fx;
    chain.erase(std::find(chain.begin(), chain.end(), moved));
    const auto at = std::clamp(index, 0, static_cast<int>(chain.size()));
    chain.insert(chain.begin() + at, moved);
    State::changed(t->project);
    return true;
}
} // namespace simreaper
