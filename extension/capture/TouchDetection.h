#pragma once

// The capture's change detection outside mapping mode: what the user moved
// since the last look, in this order, each later one overwriting the pending
// kind: the last touched FX parameter, the last touched track's volume or
// pan, any send's volume or pan. Targets a run-time node already drives, and
// the maker's own effects, are not reported. Message thread only.

#include "extension/capture/ParameterCapture.h"

#include <juce_core/juce_core.h>

struct ModulationNode;

void detectTouchedChanges(ParameterCapture& capture, const juce::OwnedArray<ModulationNode>& nodes,
                          const ProjectScan& scan);
