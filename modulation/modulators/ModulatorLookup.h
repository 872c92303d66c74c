#pragma once

#include "modulation/modulators/ModulatorNode.h"

#include <juce_core/juce_core.h>

// The first LFO or envelope runtime with this id, or null.
ModulatorNode* firstModulatorNodeWithId(const juce::OwnedArray<ModulatorNode>& nodes,
                                        const juce::String& id);
