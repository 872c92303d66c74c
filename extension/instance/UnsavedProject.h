#pragma once

// The root property "Unsaved": the integer 1 while the instance's project has
// never been saved. Set when the instance binds to REAPER, removed by REAPER's
// save commands; both without undo.

#include "foundation/shared/Identifiers.h"

#include <juce_data_structures/juce_data_structures.h>

// True when a project path names no file: the file name without its
// extension is empty. Both '/' and '\' separate folders.
bool namesNoProjectFile(const juce::String& projectPath);

// Asks REAPER for the current project's file and sets "Unsaved" on the root
// when there is none. Does nothing while EnumProjects is unbound.
void markUnsavedWhenCurrentProjectHasNoFile(juce::ValueTree& root);

void clearUnsaved(juce::ValueTree& root);
