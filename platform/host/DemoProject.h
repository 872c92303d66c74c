#pragma once

// The project the host program opens, saved under a file name: the first
// track holds the plug-in as FX 0; further tracks hold effects whose
// parameters can be modulated (the stand-in's plug-in types, the stock
// "3-Band EQ" and a JSFX read from the resource folder); the last track,
// "Tone", holds an effect whose displays switch units and group digits.
//
// With the demo graph the project is one the plug-in has already worked in:
// its slot track sits below the host track, and the plug-in's saved state
// holds a macro driving the pad's cutoff and an LFO driving the drums' pan
// and the bass tremolo's depth.

#include "platform/reaper/SimulatedReaper.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ferrulohost
{
struct DemoProject
{
    MediaTrack* hostTrack = nullptr;
    int hostedFx = -1;
    // The plug-in's saved state for the project; empty without the demo graph.
    std::vector<std::uint8_t> pluginState;
};

DemoProject buildDemoProject(simreaper::SimulatedReaper& reaper, const std::string& resourcePath,
                             const std::string& pluginDisplayName, int hostedId, bool withGraph);

} // namespace ferrulohost
