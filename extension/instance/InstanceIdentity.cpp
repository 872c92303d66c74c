/*
 * Pairs each instance with one FX GUID by elimination. recogniseInstances first drops pairings the
 * scan no longer bears out, then repeats recogniseOne over all identities until a whole pass adds
 * nothing. possibleOwnFx turns the outcome into the GUIDs an instance has to treat as its own. The
 * fxGuid fields are the state these steps share, so possibleOwnFx answers most narrowly after
 * recogniseInstances has run on the same scan.
 */
#include "extension/instance/InstanceIdentity.h"

#include "foundation/host/GuidText.h"
#include "foundation/host/InstanceFxName.h"

#include <algorithm>

namespace
{
std::vector<juce::String> instanceFxGuids(const ProjectTrackInfo& record)
{
    // An FX without GUID text is left out: an empty fxGuid means "not recognised", so it could not
    // name one.
    std::vector<juce::String> guids;
    for (const auto& fx : record.trackFx)
        if (isInstanceFxName(fx.name) && fx.guid.isNotEmpty())
            guids.push_back(fx.guid);
    return guids;
}

// The plug-in's FX on the track that hosts `identity`; empty when the track
// is unknown or not in the scan.
std::vector<juce::String> instanceFxOnHostTrack(const ProjectScan& scan,
                                                const InstanceIdentity& identity)
{
    const auto trackGuid = trackGuidHex(identity.hostTrack());
    const int position = trackGuid.isEmpty() ? -1 : findScanPositionByGuid(scan, trackGuid);
    if (position < 0)
        return {};
    return instanceFxGuids(scan[static_cast<size_t>(position)]);
}

bool ownedByAnother(const juce::String& fxGuid, const InstanceIdentity& self,
                    const std::vector<InstanceIdentity*>& identities)
{
    // `identities` holds `self` too, so it is skipped by address; its own FX does not count as
    // taken.
    for (const auto* other : identities)
        if (other != &self && other->fxGuid == fxGuid)
            return true;
    return false;
}

std::vector<juce::String> unowned(std::vector<juce::String> guids, const InstanceIdentity& self,
                                  const std::vector<InstanceIdentity*>& identities)
{
    std::erase_if(guids, [&](const auto& guid) { return ownedByAnother(guid, self, identities); });
    return guids;
}

// Runs before any recognition, because a stale fxGuid would still count as owned and keep that FX
// from another instance.
void forgetMovedFx(const ProjectScan& scan, const std::vector<InstanceIdentity*>& identities)
{
    for (auto* identity : identities)
    {
        if (identity->fxGuid.isEmpty())
            continue;
        const auto onTrack = instanceFxOnHostTrack(scan, *identity);
        // An unknown host track gives an empty list, so the identity is forgotten in that case
        // too.
        if (std::find(onTrack.begin(), onTrack.end(), identity->fxGuid) == onTrack.end())
            identity->fxGuid.clear();
    }
}

// Unrecognised instances hosted by `track`.
int unrecognisedOn(MediaTrack* track, const std::vector<InstanceIdentity*>& identities)
{
    int count = 0;
    for (const auto* identity : identities)
        if (identity->fxGuid.isEmpty() && identity->hostTrack() == track)
            ++count;
    return count;
}

bool recogniseOne(const ProjectScan& scan, InstanceIdentity& identity,
                  const std::vector<InstanceIdentity*>& identities)
{
    MediaTrack* const track = identity.hostTrack();
    // The count includes `identity` itself, so 1 means it is alone. With two unrecognised
    // instances on a track holding FX A and B the count is 2, and neither is guessed.
    if (!identity.fxGuid.isEmpty() || track == nullptr || unrecognisedOn(track, identities) != 1)
        return false;
    const auto candidates = unowned(instanceFxOnHostTrack(scan, identity), identity, identities);
    if (candidates.size() != 1)
        return false;
    identity.fxGuid = candidates.front();
    return true;
}
} // namespace

void recogniseInstances(const ProjectScan& scan, const std::vector<InstanceIdentity*>& identities)
{
    forgetMovedFx(scan, identities);
    // Each recognition may leave a single candidate for another instance.
    for (bool progress = true; progress;)
    {
        progress = false;
        // recogniseOne stands left of the ||, so it runs for every identity even once progress is
        // true. The loop ends because each further pass needs an empty fxGuid to have been filled.
        for (auto* identity : identities)
            progress = recogniseOne(scan, *identity, identities) || progress;
    }
}

std::set<juce::String> possibleOwnFx(const ProjectScan& scan, const InstanceIdentity& self,
                                     const std::vector<InstanceIdentity*>& identities)
{
    if (self.fxGuid.isNotEmpty())
        return {self.fxGuid};
    std::vector<juce::String> candidates;
    // Two unrecognised instances on a track with FX A and B each get {A, B}: either may be theirs.
    if (self.hostTrack() != nullptr)
        candidates = instanceFxOnHostTrack(scan, self);
    else
        for (const auto& record : scan)
            for (const auto& guid : instanceFxGuids(record))
                candidates.push_back(guid);
    const auto mine = unowned(std::move(candidates), self, identities);
    return {mine.begin(), mine.end()};
}
