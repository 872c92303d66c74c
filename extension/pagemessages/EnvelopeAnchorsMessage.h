#pragma once

#include "modulation/modulators/CurveAnchor.h"

#include <juce_core/juce_core.h>

#include <vector>

class PageUpdateBatch;

// The page script that hands an envelope's curve points to the page's editor
// ("envAnchorsUpdated"). The id enters as a string literal; a number that is
// not finite is sent as null, so the script always parses.
juce::String envAnchorsScript(const juce::String& nodeId, const std::vector<CurveAnchor>& anchors);

// Runs that script in the page while the editor is open.
void sendEnvAnchors(PageUpdateBatch& pageUpdates, const juce::String& nodeId,
                    const std::vector<CurveAnchor>& anchors);
