#pragma once

// How FX are recognised by the names REAPER reports for them
// (TrackFX_GetFXName). Both tests are case-sensitive.

#include <juce_core/juce_core.h>

// An instance of this plug-in: the name holds the short product name
// "Ferrul". A JSFX ("JS:" names) never is one: carriers are JSFX whose names
// carry their node's label, which may well contain the product name.
inline bool isInstanceFxName(const juce::String& name)
{
    return name.contains("Ferrul") && !name.startsWith("JS:");
}

// One of the maker's own effects, which slot tracks keep: the carriers (their
// JSFX description begins with the maker's name) and the plug-in itself.
inline bool isMakersFxName(const juce::String& name)
{
    return name.contains("Quorvel");
}
