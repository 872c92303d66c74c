/*
 * Copies a link entry's settings into the atomics the audio pass reads, first from the constructor
 * and again on each later call, and reports whether a setting differed.
 */
#include "modulation/graph/ModulationLink.h"

#include "foundation/shared/Identifiers.h"

ModulationLink::ModulationLink(int32_t sourceIndex, int32_t targetIndex,
                               const juce::ValueTree& entry)
    : source(sourceIndex), target(targetIndex)
{
    readSettings(entry);
}

bool ModulationLink::readSettings(const juce::ValueTree& entry)
{
    const float newDepth = (float)(double)entry.getProperty(IDs::ModDepth, 0.0);
    const float newSkew = (float)(double)entry.getProperty(IDs::Skew, 0.5);
    const bool newInvert = entry.getProperty(IDs::Direction, false);
    const bool newBipolar = entry.getProperty(IDs::Bipolar, false);
    const bool newBypass = entry.getProperty(IDs::Bypass, false);
    // Compared before the stores below, which would otherwise make every setting look unchanged.
    const bool changed = newDepth != depth || newSkew != skew || newInvert != invert ||
                         newBipolar != bipolar || newBypass != bypass;
    depth = newDepth;
    skew = newSkew;
    invert = newInvert;
    bipolar = newBipolar;
    bypass = newBypass;
    return changed;
}
