#pragma once

// Which FX of the project is this plug-in instance. REAPER tells an instance
// the track that hosts it (its host interface's parent information) but not
// its place in the FX chain; an instance is told apart from the others on
// its track once it is the only unrecognised instance there and that track
// holds one FX of the plug-in that no other instance owns. The FX's GUID
// then names it for as long as it exists.
//
// The one-instance rule relies on this to never delete the FX of the
// instance that runs it. Message thread only.

#include "foundation/host/ProjectScan.h"
#include "reaper/ReaperTypes.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <set>
#include <vector>

class InstanceIdentity
{
public:
    // The track that hosts this instance, or null when the host cannot say.
    MediaTrack* hostTrack() const { return hostTrackQuery ? hostTrackQuery() : nullptr; }

    // Set when the instance binds to REAPER (asks REAPER's host interface).
    std::function<MediaTrack*()> hostTrackQuery;

    // GUID text of the instance's own FX once recognised; empty until then.
    juce::String fxGuid;
};

// Recognises every instance of `identities` (the instances of one project)
// whose own FX can be pinned down in `scan`, and forgets a recognised FX
// that is no longer on its instance's track.
void recogniseInstances(const ProjectScan& scan, const std::vector<InstanceIdentity*>& identities);

// GUID texts of the FX in `scan` that may be `self`'s own: its recognised FX;
// else the plug-in's FX on its track that no other instance owns; else, when
// its track is unknown, every FX of the plug-in that no other instance owns.
// `identities` holds `self` and the other instances of its project.
std::set<juce::String> possibleOwnFx(const ProjectScan& scan, const InstanceIdentity& self,
                                     const std::vector<InstanceIdentity*>& identities);
