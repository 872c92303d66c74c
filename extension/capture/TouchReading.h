#pragma once

// Reading what REAPER reports as last touched, for the parameter capture.
// Every reader answers "nothing" when a REAPER function it needs is not
// bound. Message thread only.

#include "reaper/ReaperTypes.h"

#include <cstdint>
#include <vector>

// The last touched FX parameter (GetTouchedOrFocusedFX, mode 0), each index
// -2 unless REAPER wrote it.
struct TouchedFx
{
    bool reported = false;
    std::int32_t track = -2; // -1: the master track
    std::int32_t fx = -2;
    std::int32_t param = -2;
    std::int32_t item = -2; // below 0: a track FX
    std::int32_t take = -2;

    // REAPER reported a parameter of an FX on a track or the master track.
    bool names() const { return reported && track >= -1 && fx >= 0 && param >= 0; }
    bool sameAs(const TouchedFx& other) const
    {
        return track == other.track && fx == other.fx && param == other.param &&
               item == other.item && take == other.take;
    }
};

TouchedFx readTouchedFx();

// The normalised value of an FX parameter: through the take for a take FX
// (item 0 or more), else of the track FX. 0 when the FX cannot be reached.
double readFxParameter(std::int32_t track, std::int32_t fx, std::int32_t param, std::int32_t item,
                       std::int32_t take);
inline double readFxParameter(const TouchedFx& touched)
{
    return readFxParameter(touched.track, touched.fx, touched.param, touched.item, touched.take);
}

// The GUID text of the touched FX (a take FX through its take), empty when
// REAPER has none there.
juce::String guidOfTouchedFx(const TouchedFx& touched);

// -1 for the master track, the track's index in the current project, or -2.
std::int32_t touchedTrackIndex(MediaTrack* track);

struct VolumePan
{
    bool read = false;
    double volume = 0.0; // linear gain, 1 = 0 dB
    double pan = 0.0;    // -1..1
};

VolumePan readTrackVolumePan(MediaTrack* track);
VolumePan readSendVolumePan(MediaTrack* track, int send);

// The current project's track count (GetNumTracks), 0 when unbound.
int currentTrackCount();
// The sends of a track (category 0), 0 for no track.
int sendCountOf(MediaTrack* track);

// One track's send levels, as many entries as it has sends.
void readTrackSends(MediaTrack* track, std::vector<double>& volumes, std::vector<double>& pans);
