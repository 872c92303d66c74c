#pragma once

// Carrier scripts that no node of a restored state owns any more.

#include "reaper/ReaperTypes.h"

#include <juce_core/juce_core.h>

// The carrier folder of one REAPER project, found among REAPER's open
// project tabs by its handle (not REAPER's current project, which may be
// another tab). An invalid File when the project is null or no longer open,
// or when EnumProjects or GetResourcePath is unbound or gives no resource
// folder. Message thread.
juce::File carrierFolderOfProject(ReaProject* project);

// Deletes every "*.jsfx" file directly in `folder` (hidden ones too, such as
// a temporary file a failed write left behind) whose name without extension
// equals none of `nodeIds`. Subfolders and their files are left alone, and a
// file that cannot be deleted stays. Nothing happens when `folder` is not an
// existing folder.
void deleteOrphanCarrierScripts(const juce::File& folder, const juce::StringArray& nodeIds);
