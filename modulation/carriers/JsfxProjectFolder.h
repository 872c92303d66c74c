#pragma once

#include <juce_core/juce_core.h>

// The carrier folder of REAPER's current project (see jsfxProjectFolderFor),
// from REAPER's resource folder and the current project's file path. An
// invalid File when EnumProjects or GetResourcePath is not bound or REAPER
// gives no resource folder. Message thread.
juce::File jsfxProjectFolder();
