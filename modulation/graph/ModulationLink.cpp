#include "modulation/graph/ModulationLink.h"

#include "foundation/shared/Identifiers.h"

ModulationLink::ModulationLink(int32_t sourceIndex, int32_t targetIndex,
                               const juce::ValueTree& entry)
    : source(sourceIndex), target(targetIndex)
{
    readSettings(entry);
}

void ModulationLink::readSettings(const juce::ValueTree& entry)
{
    depth = (float)(double)entry.getProperty(IDs::ModDepth, 0.0);
    skew = (float)(double)entry.getProperty(IDs::Skew, 0.5);
    invert = (bool)entry.getProperty(IDs::Direction, false);
    bipolar = (bool)entry.getProperty(IDs::Bipolar, false);
    bypass = (bool)entry.getProperty(IDs::Bypass, false);
}
