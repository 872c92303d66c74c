/*
 * Builds a track query whose copies share one reference to the host interface, given back when the
 * last copy goes.
 */
#include "foundation/host/HostTrackQuery.h"

#include <memory>

namespace
{
constexpr Steinberg::uint32 parentTrack = 1;
} // namespace

std::function<MediaTrack*()> hostTrackQueryOf(IReaperHostApplication& reaper)
{
    reaper.addRef();
    std::shared_ptr<IReaperHostApplication> held(&reaper, [](auto* r) { r->release(); });
    return [held] { return static_cast<MediaTrack*>(held->getReaperParent(parentTrack)); };
}
