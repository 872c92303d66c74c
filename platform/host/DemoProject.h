#pragma once

// The project the host program opens: the first track holds the plug-in as
// FX 0; further tracks hold effects whose parameters can be modulated (the
// stand-in's plug-in types, the stock "3-Band EQ" and a JSFX read from the
// resource folder).

#include "platform/reaper/SimulatedReaper.h"

#include <string>

namespace ferrulohost
{
struct DemoProject
{
    MediaTrack* hostTrack = nullptr;
    int hostedFx = -1;
};

DemoProject buildDemoProject(simreaper::SimulatedReaper& reaper, const std::string& resourcePath,
                             const std::string& pluginDisplayName, int hostedId);
} // namespace ferrulohost
